/*
 * Encodes rendered pictures as PNG through libpng's simplified write API, either into memory or
 * straight to a file. A Picture holds 0xAARRGGBB pixels, so both Picture entry points first repack
 * them with PackedRgb into 8-bit R, G, B bytes and drop alpha. WritePng then passes them to
 * WritePngPixels, which also accepts already packed RGB or RGBA pixels. Each call fills a zeroed
 * png_image, writes, frees it, and copies libpng's message into the error text on failure.
 */
#include "host/headless/png_writer.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Three bytes per pixel, alpha dropped: 0xFF123456 becomes 0x12, 0x34, 0x56.
std::vector<uint8_t> PackedRgb(const Picture& picture) {
  std::vector<uint8_t> rgb(picture.argb.size() * 3);
  for (size_t i = 0; i < picture.argb.size(); ++i) {
    const uint32_t p = picture.argb[i];
    rgb[i * 3] = static_cast<uint8_t>(p >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(p >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(p);
  }
  return rgb;
}

}  // namespace

bool EncodePng(const Picture& picture, std::string& png, std::string& error) {
  const std::vector<uint8_t> rgb = PackedRgb(picture);
  png_image image;
  // The simplified API expects the structure zeroed apart from the version set next.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // Asked once for the size, then written into a buffer of that size.
  png_alloc_size_t size = 0;
  // With a null buffer libpng only computes the needed size into `size`; a row stride of 0 lets it
  // derive rows from width and format.
  bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0;
  if (ok) {
    png.resize(size);
    ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
    // Trims the string to the size libpng actually wrote.
    png.resize(size);
  }
  if (!ok) error = std::string("cannot encode the picture: ") + image.message;
  png_image_free(&image);
  return ok;
}

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  const std::vector<uint8_t> rgb = PackedRgb(picture);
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
