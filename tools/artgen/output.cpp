// Writing the asset files and the PNG previews.
#include <cstdio>
#include <fstream>
#include <vector>

#include "artgen/art.h"
#include "host/headless/png_writer.h"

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
  const int w = pic.w * scale, h = pic.h * scale;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t c = static_cast<size_t>(pic.Get(x / scale, y / scale)) * 3;
      for (int k = 0; k < 3; ++k) {
        // Six bits to eight, as the VGA's DAC shows them.
        const int v = pal[c + static_cast<size_t>(k)] & 63;
        rgb[(static_cast<size_t>(y) * w + x) * 3 + k] = static_cast<uint8_t>((v << 2) | (v >> 4));
      }
    }
  }
  return WritePngPixels(path, w, h, false, rgb.data(), error);
}

}  // namespace art
