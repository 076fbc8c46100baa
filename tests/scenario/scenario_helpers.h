// Shared pieces of the scenario tests: the board's geometry and colour roles,
// the asset pictures read straight from their files, reading boxes back from
// a screen dump, and small script and log helpers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "board/layout.h"
#include "support/harness.h"

namespace scenario {

using harness::GraphicsDump;
using harness::RunResult;

constexpr int kChannelColour = 1;
constexpr int kBankColour = 153;
constexpr int kOccupiedColour = 152;
constexpr int kWaterColour = 90;

constexpr int BoxX(int column) {
  return 6 + 25 * (column - 1);
}
constexpr int BoxY(int row) {
  return 6 + 21 * (row - 1);
}

// A full-screen picture as an asset file holds it.
struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64000, 0);
  int Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * 320 + x]; }
};

inline Picture LoadPicture(const std::filesystem::path& file) {
  const std::string bytes = harness::ReadFileBytes(file);
  Picture picture;
  if (bytes.size() < 7) {
    ADD_FAILURE() << "no picture in " << file;
    return picture;
  }
  const size_t length =
      static_cast<uint8_t>(bytes[5]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[6])) << 8);
  for (size_t k = 0; k < length && k < 64000 && 7 + k < bytes.size(); ++k) {
    picture.pixels[k] = static_cast<uint8_t>(bytes[7 + k]);
  }
  return picture;
}

inline const Picture& PlayScreenPicture() {
  static const Picture picture =
      LoadPicture(std::filesystem::path(TARVEN_GAME_DIR) / "TARVEN2.OVL");
  return picture;
}

inline const Picture& TitlePicture() {
  static const Picture picture =
      LoadPicture(std::filesystem::path(TARVEN_GAME_DIR) / "TARVEN1.OVL");
  return picture;
}

// The four side probes of a box, in the game's order.
enum Side { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
constexpr std::array<std::array<int, 2>, 4> kProbe{{{12, 1}, {12, 19}, {1, 10}, {23, 10}}};
using Sides = std::array<bool, 4>;

inline Side Opposite(Side side) {
  static constexpr Side opposite[4] = {kBottom, kTop, kRight, kLeft};
  return opposite[side];
}

// The sides of the box with top-left (x, y) whose probe shows `colour`.
template <class Screen>
Sides SidesIn(const Screen& screen, int x, int y, int colour) {
  Sides sides{};
  for (int s = 0; s < 4; ++s) sides[s] = screen.Pixel(x + kProbe[s][0], y + kProbe[s][1]) == colour;
  return sides;
}

inline int Count(const Sides& sides) {
  int n = 0;
  for (bool b : sides) n += b ? 1 : 0;
  return n;
}

// The openings of each canal kind 1..11, read from its slot in the bar of
// the play-screen picture, as the game's probes would see it on the board.
inline std::array<Sides, 12> CanalOpenings() {
  std::array<Sides, 12> openings{};
  for (int k = 1; k <= 11; ++k) {
    openings[k] = SidesIn(PlayScreenPicture(), SlotX(k), kSlotY, kChannelColour);
  }
  return openings;
}

template <class A, class B>
bool SameBlock(const A& a, int ax, int ay, const B& b, int bx, int by, int w, int h) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (a.Pixel(ax + x, ay + y) != b.Pixel(bx + x, by + y)) return false;
    }
  }
  return true;
}

// Does board box (column, row) of the screen show the picture's box (pc, pr)?
template <class Screen>
bool BoxShows(const Screen& screen, int column, int row, int pc, int pr) {
  return SameBlock(screen, BoxX(column), BoxY(row), PlayScreenPicture(), BoxX(pc), BoxY(pr), 25,
                   21);
}

// Does board box (column, row) show canal kind k (cut from its bar slot)?
template <class Screen>
bool BoxShowsCanal(const Screen& screen, int column, int row, int kind) {
  return SameBlock(screen, BoxX(column), BoxY(row), PlayScreenPicture(), SlotX(kind), kSlotY, 25,
                   21);
}

// The sample boxes of the play-screen picture, where the sprites are cut.
struct Sample {
  int column;
  int row;
};
constexpr Sample kBlankBox{1, 1};
constexpr Sample kOpenLakeBox{10, 5};
constexpr std::array<Sample, 5> kEstateBox{{{0, 0}, {11, 7}, {12, 7}, {11, 8}, {12, 8}}};
constexpr Sample kSavedTileBox{11, 6};
constexpr Sample kLostTileBox{12, 6};
constexpr std::array<Sample, 3> kObstacleBox{{{0, 0}, {11, 5}, {10, 6}}};
constexpr Sample kLakeBox{12, 5};

template <class Screen>
bool BoxShows(const Screen& screen, int column, int row, Sample sample) {
  return BoxShows(screen, column, row, sample.column, sample.row);
}

// What a board box shows, by its picture.
enum class Content { kOther, kBlank, kEstate, kObstacle, kLake, kCanal };

template <class Screen>
Content ContentOf(const Screen& screen, int column, int row) {
  if (BoxShows(screen, column, row, kBlankBox)) return Content::kBlank;
  for (int p = 1; p <= 4; ++p) {
    if (BoxShows(screen, column, row, kEstateBox[p])) return Content::kEstate;
  }
  for (int p = 1; p <= 2; ++p) {
    if (BoxShows(screen, column, row, kObstacleBox[p])) return Content::kObstacle;
  }
  if (BoxShows(screen, column, row, kLakeBox)) return Content::kLake;
  for (int k = 1; k <= 11; ++k) {
    if (BoxShowsCanal(screen, column, row, k)) return Content::kCanal;
  }
  return Content::kOther;
}

// The game's own placement test, on a dump.
template <class Screen>
bool BoxFree(const Screen& screen, int column, int row) {
  return Count(SidesIn(screen, BoxX(column), BoxY(row), kChannelColour)) == 0 &&
         screen.Pixel(BoxX(column), BoxY(row)) != kOccupiedColour;
}

// The row whose source mark the left border shows; 0 when none.
template <class Screen>
int SourceRowOf(const Screen& screen) {
  int found = 0;
  for (int r = 1; r <= 8; ++r) {
    if (SameBlock(screen, 1, BoxY(r) + 7, PlayScreenPicture(), 0, 97, 5, 7)) {
      if (found != 0) return 0;
      found = r;
    }
  }
  return found;
}

// The kinds a bar of the screen offers: those whose slot shows their picture.
template <class Screen>
std::vector<int> OfferedKinds(const Screen& screen) {
  std::vector<int> kinds;
  for (int k = 1; k <= 11; ++k) {
    if (SameBlock(screen, SlotX(k), kSlotY, PlayScreenPicture(), SlotX(k), kSlotY, 25, 21)) {
      kinds.push_back(k);
    }
  }
  return kinds;
}

template <class Screen>
int BlankSlots(const Screen& screen) {
  int n = 0;
  for (int k = 1; k <= 11; ++k) {
    const Sample b = kBlankBox;
    n += SameBlock(screen, SlotX(k), kSlotY, PlayScreenPicture(), BoxX(b.column), BoxY(b.row), 25,
                   21)
             ? 1
             : 0;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Scripts and logs.

// From program start to the first level of a game: the question answered N.
inline std::string ToFirstLevel(const std::string& clock) {
  return "clock " + clock + "\nidle\nkey n\n";
}

// A click on a board box's middle, or on a bar slot's middle. The pointer is
// moved first and given a pass to be confined to the bar.
inline std::string ClickBox(int column, int row) {
  return "click " + std::to_string(BoxX(column) + 12) + " " + std::to_string(BoxY(row) + 10) + "\n";
}
inline std::string ClickSlot(int kind) {
  const std::string at = std::to_string(SlotX(kind) + 12) + " 186\n";
  return "move " + at + "wait 5ms\nclick " + at;
}

// Chooses a kind in the bar and puts it into a board box, `delayMs` after
// the choice; the wait behind it covers the new offer's rising tones.
inline std::string PlaceScript(int kind, int column, int row, int delayMs = 0) {
  return ClickSlot(kind) + "wait 20ms\n" +
         (delayMs > 0 ? "wait " + std::to_string(delayMs) + "ms\n" : "") + ClickBox(column, row) +
         "wait 400ms\n";
}

// The time of day of a `clock` text, in ms since midnight.
inline double ClockMs(const std::string& clock) {
  return ((std::stoi(clock.substr(0, 2)) * 60 + std::stoi(clock.substr(3, 2))) * 60 +
          std::stod(clock.substr(6))) *
         1000;
}

// The clock's tick: 65536 / 1193180 s.
constexpr double kTickMs = 65536.0 * 1000.0 / 1193180.0;

// The virtual time (ms) at which a level's clock would read exactly 0 s: its
// start is 36 ticks after the key that began it, at a time of day rounded to
// the second. The clock shows s within 500 ms either side of zero + 1000 s.
inline double LevelClockZero(const std::string& clock, double keyAtMs) {
  const double startTod = ClockMs(clock) + (std::floor(keyAtMs / kTickMs) + 36) * kTickMs;
  return std::floor((startTod + 500) / 1000) * 1000 - ClockMs(clock);
}

struct Event {
  double ms;
  std::string text;
};

inline std::vector<Event> TimedEvents(const RunResult& run) {
  std::vector<Event> events;
  for (const std::string& line : run.lines) {
    std::istringstream in(line);
    Event e{};
    if (!(in >> e.ms)) continue;
    std::getline(in >> std::ws, e.text);
    events.push_back(e);
  }
  return events;
}

// Virtual time (ms) of the n-th (from 1) log event equal to `text`; -1 if none.
inline double TimeOfNth(const RunResult& run, const std::string& text, int n = 1) {
  for (const Event& e : TimedEvents(run)) {
    if (e.text == text && --n == 0) return e.ms;
  }
  return -1;
}

// Events equal to `text` within [from, to) ms.
inline int CountBetween(const RunResult& run, const std::string& text, double from, double to) {
  int n = 0;
  for (const Event& e : TimedEvents(run))
    n += (e.text == text && e.ms >= from && e.ms < to) ? 1 : 0;
  return n;
}

// Sound events (tones, rests) within [from, to) ms.
inline int SoundsBetween(const RunResult& run, double from, double to) {
  int n = 0;
  for (const Event& e : TimedEvents(run)) {
    const bool sound = e.text.rfind("tone ", 0) == 0 || e.text.rfind("rest ", 0) == 0;
    n += (sound && e.ms >= from && e.ms < to) ? 1 : 0;
  }
  return n;
}

}  // namespace scenario
