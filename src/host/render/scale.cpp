/*
 * Scales pictures by area averaging and finds the parts that changed between frames. AreaTaps
 * precomputes, per axis, the run of source pixels each target pixel overlaps and weights summing
 * to 256. ScaleInto combines both axes' taps to fill a rectangle of a 32-bit target, and
 * ScalePicture does this for a whole picture. ChangedSpans compares two frames in 16x8 tiles
 * joined into horizontal runs. TargetSpan gives the target range whose taps reach into a source
 * range.
 */
#include "host/render/scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

AxisTaps AreaTaps(int source, int target) {
  AxisTaps taps;
  taps.source = source;
  taps.target = target;
  // A zero or negative size gives empty taps, and TargetSpan then yields an empty range.
  if (source <= 0 || target <= 0) return taps;
  taps.first.resize(target);
  taps.count.resize(target);
  taps.at.resize(target);
  // Source pixel i spans [i * target, (i + 1) * target), window pixel o
  // spans [o * source, (o + 1) * source), both in units of 1 / (source x target).
  for (int o = 0; o < target; ++o) {
    const int64_t lo = int64_t{o} * source;
    const int64_t hi = lo + source;
    const int first = static_cast<int>(lo / target);
    // Example with source 320 and target 480, o = 1: lo 320, hi 640, first 0, last 1, so two taps.
    const int last = static_cast<int>((hi - 1) / target);
    taps.first[o] = first;
    taps.count[o] = last - first + 1;
    taps.at[o] = static_cast<int>(taps.weights.size());
    // Rounded running sums, so the shares never go below 0 and make a whole.
    int64_t covered = 0;
    int given = 0;
    for (int i = first; i <= last; ++i) {
      covered += std::min<int64_t>(hi, int64_t{i + 1} * target) -
                 std::max<int64_t>(lo, int64_t{i} * target);
      // In that example the running sums give 128 then 256, so the weights are 128 and 128. The
      // last sum is always 256, because covered ends at source.
      const int upTo = static_cast<int>((covered * 256 + source / 2) / source);
      taps.weights.push_back(static_cast<uint16_t>(upTo - given));
      given = upTo;
    }
  }
  return taps;
}

void TargetSpan(const AxisTaps& taps, int s0, int s1, int& begin, int& end) {
  begin = end = 0;
  if (taps.target <= 0 || s1 <= s0) return;
  // first[] only grows: the span is one contiguous run.
  int o = 0;
  auto lastOf = [&](int k) { return taps.first[k] + taps.count[k] - 1; };
  const auto* f = taps.first.data();
  // The upper_bound finds the first target pixel starting at or after s0; stepping back adds
  // earlier ones whose last tap still reaches s0.
  o = static_cast<int>(std::upper_bound(f, f + taps.target, s0 - 1) - f);
  while (o > 0 && lastOf(o - 1) >= s0) --o;
  begin = o;
  // Target pixels before `end` start below s1; the first at or past s1 cannot touch [s0, s1).
  end = static_cast<int>(std::lower_bound(f, f + taps.target, s1) - f);
  end = std::max(end, begin);
}

std::vector<Span> ChangedSpans(const uint32_t* before, const uint32_t* now, int w, int h) {
  constexpr int kTileW = 16;
  constexpr int kTileH = 8;
  std::vector<Span> spans;
  for (int ty = 0; ty < h; ty += kTileH) {
    const int y1 = std::min(ty + kTileH, h);
    int runStart = -1;
    for (int tx = 0; tx < w; tx += kTileW) {
      const int x1 = std::min(tx + kTileW, w);
      bool changed = false;
      // Not memcmp: a WebAssembly memcmp goes byte by byte; two pixels
      // at a time, a row of a tile whole.
      for (int y = ty; y < y1 && !changed; ++y) {
        const uint32_t* a = before + static_cast<size_t>(y) * w;
        const uint32_t* b = now + static_cast<size_t>(y) * w;
        uint64_t differ = 0;
        int x = tx;
        // Two pixels are compared per 64-bit load, and an odd last pixel is compared alone.
        for (; x + 2 <= x1; x += 2) {
          uint64_t p, q;
          std::memcpy(&p, a + x, 8);
          std::memcpy(&q, b + x, 8);
          differ |= p ^ q;
        }
        if (x < x1) differ |= a[x] ^ b[x];
        changed = differ != 0;
      }
      if (changed && runStart < 0) runStart = tx;
      if (!changed && runStart >= 0) {
        // A run of changed tiles ends at the first unchanged tile, exclusive. Its height is the
        // tile row's, clipped at the bottom edge.
        spans.push_back({runStart, ty, tx, y1});
        runStart = -1;
      }
    }
    // A run that reaches the right edge.
    if (runStart >= 0) spans.push_back({runStart, ty, w, y1});
  }
  return spans;
}

void ScaleInto(const uint32_t* source, const AxisTaps& tx, const AxisTaps& ty, const Span& out,
               uint8_t* target, int pitch) {
  const int sw = tx.source;
  for (int oy = out.y0; oy < out.y1; ++oy) {
    // `pitch` is in bytes, so rows of the target may be padded.
    uint32_t* row = reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(oy) * pitch);
    const int ny = ty.count[oy];
    const uint16_t* wy = &ty.weights[ty.at[oy]];
    const uint32_t* s0 = source + static_cast<size_t>(ty.first[oy]) * sw;
    for (int ox = out.x0; ox < out.x1; ++ox) {
      const int nx = tx.count[ox];
      const int fx = tx.first[ox];
      // A single tap copies the source pixel and forces it opaque.
      if (nx == 1 && ny == 1) {
        row[ox] = s0[fx] | 0xFF000000u;
        continue;
      }
      const uint16_t* wx = &tx.weights[tx.at[ox]];
      uint32_t r = 0, g = 0, b = 0;
      for (int j = 0; j < ny; ++j) {
        const uint32_t* line = s0 + static_cast<size_t>(j) * sw + fx;
        uint32_t lr = 0, lg = 0, lb = 0;
        for (int i = 0; i < nx; ++i) {
          const uint32_t p = line[i];
          lr += ((p >> 16) & 0xFF) * wx[i];
          lg += ((p >> 8) & 0xFF) * wx[i];
          lb += (p & 0xFF) * wx[i];
        }
        r += lr * wy[j];
        g += lg * wy[j];
        b += lb * wy[j];
      }
      // Each weight product totals 256 * 256 = 65536, so adding half and shifting by 16 rounds
      // back to 0..255 with no overflow.
      constexpr uint32_t kHalf = 1u << 15;
      row[ox] = 0xFF000000u | (((r + kHalf) >> 16) << 16) | (((g + kHalf) >> 16) << 8) |
                ((b + kHalf) >> 16);
    }
  }
}

void ScalePicture(const Picture& from, int width, int height, Picture& to) {
  to.width = width;
  to.height = height;
  // Every pixel starts opaque black, and ScaleInto then overwrites the whole rectangle at 4 bytes
  // per pixel.
  to.argb.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  const AxisTaps tx = AreaTaps(from.width, width);
  const AxisTaps ty = AreaTaps(from.height, height);
  ScaleInto(from.argb.data(), tx, ty, {0, 0, width, height},
            reinterpret_cast<uint8_t*>(to.argb.data()), width * 4);
}
