// tarven-icongen ICON_DIR NAME [ICO [WINDOW_ICON_H]]: the program's icon at
// the usual sizes of the hicolor theme (ICON_DIR/NxN/apps/NAME.png), drawn
// from the game's own art: a cottage of the board with the water come round
// it. With ICO, also the Windows icon of the same pictures; with
// WINDOW_ICON_H, the art's app icon (the page's too) as RGBA bytes in a
// header the window game compiles in for its title bar and task bar.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "artgen/art.h"
#include "host/headless/png_writer.h"

namespace {

// An RGBA picture, 8 bits a channel.
struct Rgba {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Rgba(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4) {}
  uint8_t* At(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

constexpr int kSide = 27;  // the icon's own pixels: one box and a margin

// The estate's box with its channels flooded, centred on a clear square.
Rgba DrawIcon() {
  art::Pic box = art::Estate(1);
  for (uint8_t& c : box.px)
    if (c == art::col::kChannel) c = art::col::kWater;
  const art::Palette pal = art::BuildPalette();
  Rgba icon(kSide, kSide);
  const int x0 = (kSide - box.w) / 2, y0 = (kSide - box.h) / 2;
  for (int y = 0; y < box.h; ++y)
    for (int x = 0; x < box.w; ++x) {
      uint8_t* out = icon.At(x0 + x, y0 + y);
      const size_t c = static_cast<size_t>(box.Get(x, y)) * 3;
      for (int k = 0; k < 3; ++k) {
        // Six bits to eight, as the VGA's DAC shows them.
        const int v = pal[c + static_cast<size_t>(k)] & 63;
        out[k] = static_cast<uint8_t>((v << 2) | (v >> 4));
      }
      out[3] = 255;
    }
  return icon;
}

// Whole multiples keep the pixels sharp where the size allows a large one;
// smaller sizes average the area each output pixel covers.
Rgba Scale(const Rgba& src, int size) {
  Rgba out(size, size);
  const int whole = size / src.w;
  if (whole >= 2 && whole * src.w * 4 >= size * 3) {
    const int pad = (size - whole * src.w) / 2;
    for (int y = 0; y < src.h * whole; ++y)
      for (int x = 0; x < src.w * whole; ++x) {
        const uint8_t* s = src.At(x / whole, y / whole);
        std::copy(s, s + 4, out.At(pad + x, pad + y));
      }
    return out;
  }
  const double step = static_cast<double>(src.w) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0}, area = 0;
      const double ax = x * step, bx = (x + 1) * step, ay = y * step, by = (y + 1) * step;
      for (int sy = static_cast<int>(ay); sy < src.h && sy < by; ++sy)
        for (int sx = static_cast<int>(ax); sx < src.w && sx < bx; ++sx) {
          const double wx = std::min<double>(sx + 1, bx) - std::max<double>(sx, ax);
          const double wy = std::min<double>(sy + 1, by) - std::max<double>(sy, ay);
          const double wgt = wx * wy;
          const uint8_t* s = src.At(sx, sy);
          // Colours weighted by their cover, so clear pixels do not darken the edge.
          for (int k = 0; k < 3; ++k) sum[k] += s[k] * wgt * s[3];
          sum[3] += s[3] * wgt;
          area += wgt;
        }
      uint8_t* o = out.At(x, y);
      for (int k = 0; k < 3; ++k)
        o[k] = sum[3] > 0 ? static_cast<uint8_t>(sum[k] / sum[3] + 0.5) : 0;
      o[3] = static_cast<uint8_t>(sum[3] / area + 0.5);
    }
  return out;
}

// The art's app icon as a header: kWindowIconSide, and the RGBA bytes.
bool WriteWindowIcon(const std::string& path) {
  const art::Pic icon = art::AppIcon();
  const art::Palette pal = art::BuildPalette();
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  std::fprintf(out, "// Made by tarven-icongen from the game's art.\n#pragma once\n");
  std::fprintf(out, "constexpr int kWindowIconSide = %d;\n", icon.w);
  std::fprintf(out, "alignas(4) constexpr unsigned char kWindowIconRgba[] = {");
  for (int y = 0; y < icon.h; ++y) {
    std::fprintf(out, "\n");
    for (int x = 0; x < icon.w; ++x) {
      const size_t c = static_cast<size_t>(icon.Get(x, y)) * 3;
      for (int k = 0; k < 3; ++k) {
        const int v = pal[c + static_cast<size_t>(k)] & 63;  // six bits to eight
        std::fprintf(out, "%d,", (v << 2) | (v >> 4));
      }
      std::fprintf(out, "255,");
    }
  }
  std::fprintf(out, "\n};\n");
  return std::fclose(out) == 0;
}

bool WritePng(const std::string& path, const Rgba& pic, std::string& error) {
  return WritePngPixels(path, pic.w, pic.h, true, pic.px.data(), error);
}

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A Windows icon holding the PNG files as they are (Windows Vista and later
// read PNG icons; 256 is stored as 0 in the one-byte sizes).
bool WriteIco(const std::string& path, const std::vector<std::pair<int, std::string>>& pngs,
              std::string& error) {
  std::string out;
  PutLe(out, 0, 2);
  PutLe(out, 1, 2);  // an icon
  PutLe(out, static_cast<uint32_t>(pngs.size()), 2);
  uint32_t offset = static_cast<uint32_t>(6 + 16 * pngs.size());
  for (const auto& [size, png] : pngs) {
    PutLe(out, size >= 256 ? 0 : static_cast<uint32_t>(size), 1);
    PutLe(out, size >= 256 ? 0 : static_cast<uint32_t>(size), 1);
    PutLe(out, 0, 1);   // no palette
    PutLe(out, 0, 1);   // reserved
    PutLe(out, 1, 2);   // planes
    PutLe(out, 32, 2);  // bits a pixel
    PutLe(out, static_cast<uint32_t>(png.size()), 4);
    PutLe(out, offset, 4);
    offset += static_cast<uint32_t>(png.size());
  }
  for (const auto& entry : pngs) out += entry.second;
  std::ofstream file(path, std::ios::binary);
  if (!(file << out) || !file.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: tarven-icongen ICON_DIR NAME [ICO [WINDOW_ICON_H]]\n");
    return 2;
  }
  if (argc == 5 && !WriteWindowIcon(argv[4])) {
    std::fprintf(stderr, "tarven-icongen: cannot write %s\n", argv[4]);
    return 1;
  }
  std::vector<std::pair<int, std::string>> pngs;
  const Rgba icon = DrawIcon();
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string dims = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / dims / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (ec ||
        !WritePng((dir / (std::string(argv[2]) + ".png")).string(), Scale(icon, size), error)) {
      std::fprintf(stderr, "tarven-icongen: %s\n", ec ? ec.message().c_str() : error.c_str());
      return 1;
    }
    if (size != 22) {  // not a size Windows asks for
      std::ifstream png(dir / (std::string(argv[2]) + ".png"), std::ios::binary);
      pngs.emplace_back(size, std::string(std::istreambuf_iterator<char>(png), {}));
    }
  }
  std::string error;
  if (argc >= 4 && !WriteIco(argv[3], pngs, error)) {
    std::fprintf(stderr, "tarven-icongen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
