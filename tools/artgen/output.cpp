// Writing the asset files and the PNG previews.
#include <png.h>

#include <cstdio>
#include <fstream>

#include "artgen/art.h"

namespace art {

bool WriteAsset(const std::string& path, const std::vector<uint8_t>& data, std::string& error) {
  // The 7-byte header: marker, the segment and offset the block was saved
  // from (the VGA screen at A000:0000), and the length of the data block.
  const size_t n = data.size();
  const uint8_t header[7] = {0xFD,
                             0x00,
                             0xA0,
                             0x00,
                             0x00,
                             static_cast<uint8_t>(n & 0xFF),
                             static_cast<uint8_t>((n >> 8) & 0xFF)};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header), 7);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(n));
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool WritePreview(const std::string& path, const Pic& pic, const Palette& pal, int scale,
                  std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = "libpng failed on " + path;
    return false;
  }
  png_init_io(png, f);
  const auto w = static_cast<png_uint_32>(pic.w * scale),
             h = static_cast<png_uint_32>(pic.h * scale);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < pic.h; ++y) {
    for (int x = 0; x < pic.w; ++x) {
      const size_t c = static_cast<size_t>(pic.Get(x, y)) * 3;
      for (int i = 0; i < scale; ++i)
        for (int k = 0; k < 3; ++k) {
          // Six bits to eight, as the VGA's DAC shows them.
          const int v = pal[c + static_cast<size_t>(k)] & 63;
          row[(static_cast<size_t>(x) * scale + i) * 3 + k] =
              static_cast<uint8_t>((v << 2) | (v >> 4));
        }
    }
    for (int i = 0; i < scale; ++i) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

}  // namespace art
