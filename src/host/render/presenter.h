// The frame a host shows, made once for every host: whether the picture may
// have changed since it was last taken (screen memory written, another mode,
// the pointer moved or hidden, blinking text turned), and the picture itself
// (RenderScreen). A host only asks when it may draw, and uploads the frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/render/render.h"
#include "host/render/scale.h"
#include "machine/machine.h"

class Presenter {
 public:
  // Something the picture is made of changed since the last Take: cheap,
  // for a host to call at every poll.
  bool Due(int64_t now);

  // Makes the picture of the screen at machine time `now`. False when it is
  // the one last taken (memory rewritten with what it held): nothing to draw.
  bool Take(int64_t now);

  const Picture& Frame() const { return frame_; }
  // The frame taken before the last one: what the host shows under it, to
  // find the parts that changed (another size after a change of mode).
  const Picture& Before() const { return before_; }

  // When the picture next changes by itself (blinking text on the screen),
  // INT64_MAX when it will not.
  int64_t NextTurn(int64_t now);

  // The parts of the last frame taken that differ from the one before
  // (ChangedSpans); the whole frame when it is the first, has another size,
  // or follows a Forget.
  std::vector<Span> ChangedParts() const;

  // The host lost what it showed: the next Take makes a frame whatever, and
  // all of it counts as changed.
  void Forget() { taken_ = false; }

 private:
  struct Look {
    uint64_t version = 0;
    bool graphics = false;
    bool pointer = false;
    int mouseX = -1, mouseY = -1;
    bool blinkOn = true;
    bool operator==(const Look&) const = default;
  };
  Look LookAt(int64_t now);
  bool Blinks();
  bool MemoryAsTaken() const;

  bool taken_ = false;
  bool whole_ = true;  // the last frame is to be drawn whole
  Look look_;
  uint64_t blinksVersion_ = ~uint64_t{0};
  bool blinks_ = false;
  // The screen memory the last frame was made from.
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  std::array<uint8_t, 768> palette_{};
  std::array<uint8_t, kTextRows * kTextColumns * 2> cells_{};
  Picture frame_, before_;
};
