// The board's pixel work: the water's flood fill over the largest region a
// board can hold, and the whole pixel work of a level's evaluation (water
// run, estate probes, covering the empty boxes, marking the dry canals).
// The board is laid out by the game's own procedures, with every free box
// dug with the canal of most openings, so the water reaches every box it can.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>

#include "board/board.h"
#include "board/game_state.h"
#include "board/layout.h"
#include "machine/machine.h"
#include "scoring/scoring.h"
#include "support/harness.h"

namespace {

// Openings of a box, by its side probes.
int Openings(int x, int y) {
  int open = 0;
  for (const SideProbe& p : kSideProbes) open += ReadPixel(x + p.dx, y + p.dy) == ChannelColour;
  return open;
}

// The last level's layout (four estates, two lakes) with every free box dug.
const std::array<uint8_t, kScreenWidth * kScreenHeight>& FullBoard() {
  static const std::array<uint8_t, kScreenWidth* kScreenHeight> board = [] {
    const std::filesystem::path dir = harness::MakeGameDir();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ResetMachine();
    ClearGameState();
    Game.SoundOff = 1;
    SetGraphicsMode();
    CutSprites();
    RedrawPlayField();
    Game.Level = LastLevel;
    Randomize(1234);
    PlaceEstates();
    PlaceObstaclesAndLakes();
    PlaceSource();
    int best = 1, most = -1;
    for (int k = 1; k <= 11; ++k) {
      PutBlock(Game.BoxX[1], Game.BoxY[1], Game.CanalSprite[k]);
      if (Openings(Game.BoxX[1], Game.BoxY[1]) > most) {
        most = Openings(Game.BoxX[1], Game.BoxY[1]);
        best = k;
      }
      PutBlock(Game.BoxX[1], Game.BoxY[1], Game.BlankBoxSprite);
    }
    for (int c = 1; c <= 12; ++c) {
      for (int r = 1; r <= 8; ++r) {
        if (BoxIsFree(Game.BoxX[c], Game.BoxY[r])) {
          PutBlock(Game.BoxX[c], Game.BoxY[r], Game.CanalSprite[best]);
        }
      }
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    return M.pixels;
  }();
  return board;
}

void BM_FloodFillLargestRegion(benchmark::State& state) {
  const auto& board = FullBoard();
  const int y = Game.BoxY[Game.SourceRow] + 10;
  int64_t painted = 0;
  for (auto _ : state) {
    M.pixels = board;
    FloodFill(8, y, WaterColour, BankColour);
    benchmark::ClobberMemory();
  }
  for (size_t i = 0; i < board.size(); ++i) painted += M.pixels[i] != board[i];
  state.counters["pixels_painted"] = static_cast<double>(painted);
}
BENCHMARK(BM_FloodFillLargestRegion)->Unit(benchmark::kMicrosecond);

void BM_EvaluationPixelWork(benchmark::State& state) {
  const auto& board = FullBoard();
  for (auto _ : state) {
    M.pixels = board;
    Game.HomesSaved = 0;
    Game.MissedPaths = 0;
    Game.EstateReached.fill(0);
    ReleaseWater();
    CheckEstates();
    CoverEmptyBoxes(Game.LostTileSprite);
    MarkMissedPaths();
    benchmark::DoNotOptimize(Game.MissedPaths);
  }
  state.counters["homes_saved"] = Game.HomesSaved;
  state.counters["missed_paths"] = Game.MissedPaths;
}
BENCHMARK(BM_EvaluationPixelWork)->Unit(benchmark::kMicrosecond);

}  // namespace
