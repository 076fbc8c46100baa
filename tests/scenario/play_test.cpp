// Play: choosing and placing canals, the water run along a chain of them,
// and the tones of refused choices and boxes that are not free.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scenario_helpers.h"

namespace {

using namespace scenario;
namespace fs = std::filesystem;

constexpr std::array<std::array<int, 2>, 4> kStep{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};  // by Side

struct Box {
  int c = 0;
  int r = 0;
  bool operator==(const Box&) const = default;
};

Box Beside(Box b, int side) {
  return Box{b.c + kStep[side][0], b.r + kStep[side][1]};
}
bool OnBoard(Box b) {
  return b.c >= 1 && b.c <= 12 && b.r >= 1 && b.r <= 8;
}

struct Layout {
  std::array<std::array<bool, 9>, 13> free{};
  Box estate;
  Sides estateOpenings{};
  int sourceRow = 0;
};

Layout ReadLayout(const GraphicsDump& dump) {
  Layout layout;
  for (int c = 1; c <= 12; ++c) {
    for (int r = 1; r <= 8; ++r) {
      layout.free[c][r] = BoxFree(dump, c, r) && ContentOf(dump, c, r) == Content::kBlank;
      if (ContentOf(dump, c, r) == Content::kEstate) layout.estate = Box{c, r};
    }
  }
  layout.estateOpenings =
      SidesIn(dump, BoxX(layout.estate.c), BoxY(layout.estate.r), kChannelColour);
  layout.sourceRow = SourceRowOf(dump);
  return layout;
}

// One box of the chain and the two sides its piece must open to.
struct Link {
  Box box;
  int in = kLeft;
  int out = kRight;
};

// The shortest chain of free boxes from column 1 of the source row to a box
// beside the estate on a side where the estate opens (on `inlet` only, if given).
std::vector<Link> PlanChain(const Layout& layout, int inlet = -1) {
  const Box start{1, layout.sourceRow};
  std::array<std::array<int, 9>, 13> from{};  // side stepped to reach the box, +1
  std::deque<Box> pending{start};
  from[start.c][start.r] = 1 + kRight;  // entered from the source on its left
  std::optional<Box> goal;
  int goalSide = 0;
  while (!pending.empty() && !goal) {
    const Box b = pending.front();
    pending.pop_front();
    for (int side = 0; side < 4; ++side) {
      const Box n = Beside(b, side);
      const Side facing = Opposite(static_cast<Side>(side));
      if (n == layout.estate && layout.estateOpenings[facing] && (inlet < 0 || inlet == facing)) {
        goal = b;
        goalSide = side;
        break;
      }
      if (!OnBoard(n) || !layout.free[n.c][n.r] || from[n.c][n.r] != 0) continue;
      from[n.c][n.r] = 1 + side;
      pending.push_back(n);
    }
  }
  std::vector<Link> chain;
  if (!goal) return chain;
  Box b = *goal;
  int out = goalSide;
  for (;;) {
    const int stepped = from[b.c][b.r] - 1;
    chain.insert(chain.begin(), Link{b, Opposite(static_cast<Side>(stepped)), out});
    if (b == start) break;
    out = stepped;
    b = Beside(b, Opposite(static_cast<Side>(stepped)));
  }
  return chain;
}

// A kind fits a link when it opens both ways and any other opening leads
// into a free box, where the water simply stops.
bool Fits(const Sides& openings, const Link& link, const Layout& layout) {
  if (!openings[link.in] || !openings[link.out]) return false;
  for (int side = 0; side < 4; ++side) {
    if (!openings[side] || side == link.in || side == link.out) continue;
    const Box n = Beside(link.box, side);
    if (!OnBoard(n) || !layout.free[n.c][n.r]) return false;
  }
  return true;
}

// The best fitting kind among those offered: fewest openings first.
int PickKind(const std::vector<int>& offered, const Link& link, const Layout& layout) {
  const auto openings = CanalOpenings();
  int best = 0;
  for (int k : offered) {
    if (!Fits(openings[k], link, layout)) continue;
    if (best == 0 || Count(openings[k]) < Count(openings[best])) best = k;
  }
  return best;
}

// Adds to `script` the placements of the chain's pieces. The first piece
// comes from the full bar; each later one from the two on offer, steered by
// the moment of the placement before it (the offer is drawn from the time of
// day).
void LayChain(const fs::path& dir, const Layout& layout, const std::vector<Link>& chain,
              std::string& script) {
  const auto allKinds = std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  int kind = PickKind(allKinds, chain[0], layout);
  ASSERT_NE(kind, 0) << "no canal kind opens as the first box needs";
  for (size_t i = 0; i < chain.size(); ++i) {
    int next = 0;
    std::string step;
    for (int trial = 0; trial < 40 && (next == 0 || i + 1 == chain.size()); ++trial) {
      step = PlaceScript(kind, chain[i].box.c, chain[i].box.r,
                         static_cast<int>(std::lround(trial * kTickMs)));
      if (i + 1 == chain.size()) break;
      harness::RunScript(dir, script + step + "dump offer.dmp\n");
      const GraphicsDump offer = harness::ReadGraphicsDump(dir / "offer.dmp");
      ASSERT_TRUE(BoxShowsCanal(offer, chain[i].box.c, chain[i].box.r, kind)) << "piece " << i;
      next = PickKind(OfferedKinds(offer), chain[i + 1], layout);
    }
    ASSERT_TRUE(next != 0 || i + 1 == chain.size()) << "no offer fits link " << i + 1;
    script += step;
    kind = next;
  }
}

bool UnderKeyBand(int c, int r) {
  return BoxX(c) + 24 >= 72 && BoxX(c) <= 247 && BoxY(r) + 20 >= 64 && BoxY(r) <= 87;
}

TEST(WaterRun, ChainFromTheSourceFloodsToTheEstateAndScores443) {
  const std::string clock = "14:05:10.20";
  const fs::path dir = harness::MakeGameDir();
  const std::string opening = ToFirstLevel(clock) + "wait 2100ms\n";
  RunResult run = harness::RunScript(dir, opening + "dump layout.dmp\n");
  const Layout layout = ReadLayout(harness::ReadGraphicsDump(dir / "layout.dmp"));
  ASSERT_NE(layout.sourceRow, 0);
  const std::vector<Link> chain = PlanChain(layout);
  ASSERT_FALSE(chain.empty()) << "no way from the source to the estate";

  std::string script = opening;
  LayChain(dir, layout, chain, script);
  if (HasFatalFailure()) return;

  // Release when the clock shows 12: the level started 36 ticks after the N
  // key, at a time of day rounded to the second.
  run = harness::RunScript(dir, script + "dump placed.dmp\n");
  const double now = TimeOfNth(run, "> dump placed.dmp");
  const double releaseAt = LevelClockZero(clock, TimeOfNth(run, "> key n")) + 12000;
  ASSERT_LT(now, releaseAt - 100) << "the placements took too long";
  run = harness::RunScript(dir, script + "wait " + std::to_string(std::lround(releaseAt - now)) +
                                    "ms\ndump before.dmp\nkey space\nwait 50ms\ndump flood.dmp\n"
                                    "idle\ndump end.dmp\n");

  EXPECT_EQ(harness::ReadGraphicsDump(dir / "before.dmp").TextAt(1, 39, 2), "12");
  // Every piece of the chain and the estate's side are under water; no dry channel left.
  const GraphicsDump flood = harness::ReadGraphicsDump(dir / "flood.dmp");
  for (const Link& link : chain) {
    const Sides wet = SidesIn(flood, BoxX(link.box.c), BoxY(link.box.r), kWaterColour);
    const Sides dry = SidesIn(flood, BoxX(link.box.c), BoxY(link.box.r), kChannelColour);
    EXPECT_TRUE(wet[link.in] && wet[link.out]) << link.box.c << "," << link.box.r;
    EXPECT_EQ(Count(dry), 0) << link.box.c << "," << link.box.r;
  }
  const Link& last = chain.back();
  const Sides estateWet =
      SidesIn(flood, BoxX(layout.estate.c), BoxY(layout.estate.r), kWaterColour);
  EXPECT_TRUE(estateWet[Opposite(static_cast<Side>(last.out))]);

  // 300 + 91 + 31 + 33 - 12.
  const GraphicsDump end = harness::ReadGraphicsDump(dir / "end.dmp");
  EXPECT_EQ(end.TextAt(23, 3, 13), "1 HOME SAVED ");
  EXPECT_EQ(end.TextAt(23, 16, 22), "  COMPUTING SCORE: 443");
  EXPECT_EQ(end.TextAt(10, 10, 21), "  < PRESS ANY KEY >  ");
  // The empty land takes the saved look, the flooded canals keep their water
  // (boxes clear of the key band).
  for (int c = 1; c <= 12; ++c) {
    for (int r = 1; r <= 8; ++r) {
      bool onChain = false;
      for (const Link& link : chain) onChain = onChain || link.box == Box{c, r};
      if (layout.free[c][r] && !onChain && !UnderKeyBand(c, r)) {
        EXPECT_TRUE(BoxShows(end, c, r, kSavedTileBox)) << c << "," << r;
      }
    }
  }
  for (const Link& link : chain) {
    if (UnderKeyBand(link.box.c, link.box.r)) continue;
    const Sides wet = SidesIn(end, BoxX(link.box.c), BoxY(link.box.r), kWaterColour);
    EXPECT_TRUE(wet[link.in] && wet[link.out]) << link.box.c << "," << link.box.r;
  }

  // NONE spelled with four clicks, then the count-up 1, 15, ..., 435: 32 clicks.
  const double spaceAt = TimeOfNth(run, "> key space");
  const double labelAt = TimeOfNth(run, "tone 200 16");
  const double computingAt = TimeOfNth(run, "tone 400 33");
  const double totalAt = TimeOfNth(run, "tone 1000 33");
  ASSERT_GT(labelAt, spaceAt);
  ASSERT_GT(computingAt, labelAt);
  ASSERT_GT(totalAt, computingAt);
  EXPECT_EQ(CountBetween(run, "tone 200 6", labelAt, computingAt), 4);
  EXPECT_EQ(CountBetween(run, "tone 200 6", computingAt, totalAt), 32);
}

// Water reaching an estate at any one of its four inlets saves it: a chain
// laid to each inlet in turn, the other three left dry. The flooded canals
// keep their water through the evaluation.
TEST(EstateCheck, ReachedAtEachOfItsFourInletsAlone) {
  const fs::path dir = harness::MakeGameDir();
  // For each inlet, the first clock whose layout lets a chain reach it.
  const char* clocks[] = {"14:05:10.20", "09:41:07.00", "16:12:33.50", "07:58:21.70",
                          "11:26:45.10", "18:03:52.30", "13:37:29.90", "10:44:03.60"};
  std::array<std::string, 4> clockFor{};
  for (const char* clock : clocks) {
    if (std::none_of(clockFor.begin(), clockFor.end(), [](auto& c) { return c.empty(); })) break;
    harness::RunScript(dir, ToFirstLevel(clock) + "wait 2100ms\ndump layout.dmp\n");
    const Layout layout = ReadLayout(harness::ReadGraphicsDump(dir / "layout.dmp"));
    for (int inlet = 0; inlet < 4; ++inlet) {
      if (clockFor[inlet].empty() && !PlanChain(layout, inlet).empty()) clockFor[inlet] = clock;
    }
  }
  for (int inlet = 0; inlet < 4; ++inlet) {
    SCOPED_TRACE("inlet " + std::to_string(inlet) + " (top, bottom, left, right)");
    ASSERT_FALSE(clockFor[inlet].empty()) << "no layout reaches this inlet";
    const std::string opening = ToFirstLevel(clockFor[inlet]) + "wait 2100ms\n";
    harness::RunScript(dir, opening + "dump layout.dmp\n");
    const Layout layout = ReadLayout(harness::ReadGraphicsDump(dir / "layout.dmp"));
    const std::vector<Link> chain = PlanChain(layout, inlet);
    ASSERT_FALSE(chain.empty());
    std::string script = opening;
    LayChain(dir, layout, chain, script);
    if (HasFatalFailure()) return;
    harness::RunScript(dir, script + "key space\nwait 1ms\ndump flood.dmp\nidle\ndump end.dmp\n");

    const GraphicsDump flood = harness::ReadGraphicsDump(dir / "flood.dmp");
    Sides only{};
    only[inlet] = true;
    EXPECT_EQ(SidesIn(flood, BoxX(layout.estate.c), BoxY(layout.estate.r), kWaterColour), only);
    const GraphicsDump end = harness::ReadGraphicsDump(dir / "end.dmp");
    EXPECT_EQ(end.TextAt(23, 3, 13), "1 HOME SAVED ");
    for (const Link& link : chain) {
      if (UnderKeyBand(link.box.c, link.box.r)) continue;
      const Sides wet = SidesIn(end, BoxX(link.box.c), BoxY(link.box.r), kWaterColour);
      EXPECT_TRUE(wet[link.in] && wet[link.out]) << link.box.c << "," << link.box.r;
    }
  }
}

// The sound events between the command echoed as `marker` and the command before it.
std::vector<std::string> SoundsOf(const RunResult& run, const std::string& marker) {
  const std::vector<Event> events = TimedEvents(run);
  size_t at = 0;
  while (at < events.size() && events[at].text != marker) ++at;
  std::vector<std::string> sounds;
  if (at == events.size()) {
    ADD_FAILURE() << "no " << marker;
    return sounds;
  }
  size_t from = at;
  while (from > 0 && events[from - 1].text.rfind("> ", 0) != 0) --from;
  for (size_t i = from; i < at; ++i) {
    // The clock's tick may fall into any step; it is not the step's.
    if (events[i].text == "tone 100 3") continue;
    if (events[i].text.rfind("tone ", 0) == 0 || events[i].text.rfind("rest ", 0) == 0) {
      sounds.push_back(events[i].text);
    }
  }
  return sounds;
}

std::vector<std::string> Times(int n, const std::string& text) {
  return std::vector<std::string>(n, text);
}

TEST(Placement, RefusalsAndBoxesThatAreNotFreeSoundTheirTones) {
  const fs::path dir = harness::MakeGameDir();
  const std::string opening = ToFirstLevel("11:11:11.11") + "wait 2100ms\n";
  harness::RunScript(dir, opening + "dump layout.dmp\n");
  const GraphicsDump start = harness::ReadGraphicsDump(dir / "layout.dmp");
  const Layout layout = ReadLayout(start);
  // Two free boxes away from the source.
  std::vector<Box> spare;
  for (int c = 3; c <= 12 && spare.size() < 2; ++c) {
    for (int r = 1; r <= 8 && spare.size() < 2; ++r) {
      if (layout.free[c][r]) spare.push_back(Box{c, r});
    }
  }
  ASSERT_EQ(spare.size(), 2u);
  const auto openings = CanalOpenings();
  const int first = 1;

  // Every step ends with a wait of its own length, which marks it in the log.
  std::string script = opening;
  script += ClickBox(spare[0].c, spare[0].r) + "wait 301ms\n";    // nothing chosen yet
  script += "move 28 186\nwait 5ms\nclick 28 186\nwait 302ms\n";  // a slot's outermost column
  script += "click 30 186\nwait 303ms\n";                         // the gap between slots
  script += ClickSlot(first) + "wait 304ms\ndump chosen.dmp\n";
  script += ClickBox(layout.estate.c, layout.estate.r) + "wait 305ms\n";
  script += "click 4 100\nwait 306ms\n";  // left of column 1
  script += ClickBox(spare[0].c, spare[0].r) + "wait 307ms\ndump placed.dmp\n";
  harness::RunScript(dir, script);
  const GraphicsDump placed = harness::ReadGraphicsDump(dir / "placed.dmp");
  const std::vector<int> offered = OfferedKinds(placed);
  ASSERT_EQ(offered.size(), 2u);
  int notOffered = 1;
  while (notOffered == offered[0] || notOffered == offered[1]) ++notOffered;
  script += ClickSlot(notOffered) + "wait 308ms\ndump refused.dmp\n";
  script += ClickSlot(offered[0]) + "wait 309ms\ndump chosen2.dmp\n";
  script += ClickBox(spare[0].c, spare[0].r) + "wait 310ms\n";  // holds the first piece
  script += ClickBox(spare[1].c, spare[1].r) + "wait 311ms\ndump placed2.dmp\n";
  const RunResult run = harness::RunScript(dir, script);

  const std::vector<std::string> rising{"tone 200 3", "tone 300 3", "tone 400 3"};
  EXPECT_EQ(SoundsOf(run, "> wait 301ms"), Times(1, "tone 200 33"));
  EXPECT_EQ(SoundsOf(run, "> wait 302ms"), Times(0, ""));
  EXPECT_EQ(SoundsOf(run, "> wait 303ms"), Times(0, ""));
  EXPECT_EQ(SoundsOf(run, "> wait 304ms"), Times(1, "tone 150 13"));
  EXPECT_EQ(BlankSlots(harness::ReadGraphicsDump(dir / "chosen.dmp")), 11);
  // One click for each channel at a side of the estate, one for its corner.
  const int estateSides = Count(layout.estateOpenings);
  EXPECT_EQ(SoundsOf(run, "> wait 305ms"), Times(estateSides + 1, "tone 200 6"));
  EXPECT_EQ(SoundsOf(run, "> wait 306ms"), Times(0, ""));
  EXPECT_EQ(SoundsOf(run, "> wait 307ms"), rising);
  EXPECT_TRUE(BoxShowsCanal(placed, spare[0].c, spare[0].r, first));
  EXPECT_EQ(BlankSlots(placed), 9);

  // A slot not on offer is refused and the bar stays as it was.
  EXPECT_EQ(SoundsOf(run, "> wait 308ms"), Times(1, "tone 200 33"));
  EXPECT_EQ(harness::ReadGraphicsDump(dir / "refused.dmp").pixels, placed.pixels);
  // Clicking an offered slot recovers.
  EXPECT_EQ(SoundsOf(run, "> wait 309ms"), Times(1, "tone 150 13"));
  EXPECT_EQ(BlankSlots(harness::ReadGraphicsDump(dir / "chosen2.dmp")), 11);
  // A box holding a piece: one click for each of its openings.
  EXPECT_EQ(SoundsOf(run, "> wait 310ms"), Times(Count(openings[first]), "tone 200 6"));
  EXPECT_EQ(SoundsOf(run, "> wait 311ms"), rising);
  const GraphicsDump placed2 = harness::ReadGraphicsDump(dir / "placed2.dmp");
  EXPECT_TRUE(BoxShowsCanal(placed2, spare[1].c, spare[1].r, offered[0]));
  EXPECT_TRUE(BoxShowsCanal(placed2, spare[0].c, spare[0].r, first));
}

// The window gives odd mouse units; the game halves them to the nearest
// pixel, ties to even. At the bar: 9 is pixel 4 (slot 1's outermost column),
// 55 is 28 (past slot 1), 65 is 32 (before slot 2), 11 is 6 (slot 1). On the
// board: 111 is 56, the first column of column 3; 161 is 80, its last.
TEST(Placement, OddMouseUnitsRoundToTheEvenPixel) {
  const fs::path dir = harness::MakeGameDir();
  const std::string opening = ToFirstLevel("13:31:13.31") + "wait 2100ms\n";
  harness::RunScript(dir, opening + "dump layout.dmp\n");
  const Layout layout = ReadLayout(harness::ReadGraphicsDump(dir / "layout.dmp"));
  std::vector<int> rows;  // rows whose column 3 is free
  for (int r = 1; r <= 8; ++r) {
    if (layout.free[3][r]) rows.push_back(r);
  }
  ASSERT_GE(rows.size(), 2u);

  struct BarCase {
    int mouseX;
    bool chosen;
  };
  const BarCase bar[] = {{9, false}, {55, false}, {65, false}, {11, true}};
  std::string script = opening;
  int step = 0;
  for (const BarCase& c : bar) {
    const std::string at = "mouse " + std::to_string(c.mouseX) + " 186\n";
    script +=
        "move " + at + "wait 5ms\nclick " + at + "wait " + std::to_string(300 + ++step) + "ms\n";
  }
  const auto clickBoard = [&](int mouseX, int row) {
    return "click mouse " + std::to_string(mouseX) + " " + std::to_string(BoxY(row) + 10) + "\n";
  };
  script += clickBoard(111, rows[0]) + "wait 400ms\ndump first.dmp\n";
  harness::RunScript(dir, script);
  const GraphicsDump first = harness::ReadGraphicsDump(dir / "first.dmp");
  const std::vector<int> offered = OfferedKinds(first);
  ASSERT_EQ(offered.size(), 2u);
  script += ClickSlot(offered[0]) + "wait 20ms\n" + clickBoard(161, rows[1]) +
            "wait 400ms\ndump second.dmp\n";
  const RunResult run = harness::RunScript(dir, script);

  step = 0;
  for (const BarCase& c : bar) {
    SCOPED_TRACE(c.mouseX);
    const std::vector<std::string> sounds =
        SoundsOf(run, "> wait " + std::to_string(300 + ++step) + "ms");
    EXPECT_EQ(sounds, Times(c.chosen ? 1 : 0, "tone 150 13"));
  }
  EXPECT_TRUE(BoxShowsCanal(first, 3, rows[0], 1));
  const GraphicsDump second = harness::ReadGraphicsDump(dir / "second.dmp");
  EXPECT_TRUE(BoxShowsCanal(second, 3, rows[1], offered[0]));
}

}  // namespace
