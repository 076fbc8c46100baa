// A host's work for a frame of a moving pointer: finding the parts of the
// picture that changed since the frame before (the window and the page do
// it for every frame they show).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/render/scale.h"

namespace {

void BM_ChangedSpansOfAMovedPointer(benchmark::State& state) {
  constexpr int kW = 320;
  constexpr int kH = 240;  // a graphics frame shown at 4:3
  std::vector<uint32_t> before(kW * kH, 0xFF204060u);
  for (int i = 0; i < kW * kH; ++i) before[i] += static_cast<uint32_t>(i % 7);
  std::vector<uint32_t> now = before;
  // The arrow left one place (16 x 16) for another.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      now[(100 + y) * kW + 150 + x] = 0xFFFFFFFFu;
      now[(104 + y) * kW + 158 + x] = before[(104 + y) * kW + 158 + x] ^ 1u;
    }
  }
  for (auto _ : state) {
    std::vector<Span> spans = ChangedSpans(before.data(), now.data(), kW, kH);
    benchmark::DoNotOptimize(spans.data());
  }
}
BENCHMARK(BM_ChangedSpansOfAMovedPointer)->Unit(benchmark::kMicrosecond);

}  // namespace
