#include "host/headless/png_writer.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  std::vector<uint8_t> rgb(picture.argb.size() * 3);
  for (size_t i = 0; i < picture.argb.size(); ++i) {
    const uint32_t p = picture.argb[i];
    rgb[i * 3] = static_cast<uint8_t>(p >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(p >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(p);
  }
  return WritePngPixels(path, picture.width, picture.height, false, rgb.data(), error);
}

bool WritePngPixels(const std::string& path, int width, int height, bool alpha,
                    const uint8_t* pixels, std::string& error) {
  // The simplified API reports errors in `message` instead of longjmp, which
  // would skip C++ destructors.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr) != 0;
  if (!ok) error = "cannot write " + path + ": " + image.message;
  png_image_free(&image);
  return ok;
}
