#include "host/render/presenter.h"

#include <cstring>
#include <utility>

namespace {

// Equal bytes, eight at a time (a WebAssembly memcmp goes byte by byte).
template <size_t N>
bool Same(const std::array<uint8_t, N>& a, const std::array<uint8_t, N>& b) {
  static_assert(N % 8 == 0);
  for (size_t i = 0; i < N; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Only a text screen with a blinking cell changes with the blink phase;
// looked for again only after the screen changed.
bool Presenter::Blinks() {
  if (M.graphicsActive) return false;
  if (blinksVersion_ != M.screenVersion) {
    blinksVersion_ = M.screenVersion;
    blinks_ = false;
    for (size_t i = 1; i < M.cells.size() && !blinks_; i += 2) blinks_ = (M.cells[i] & 0x80) != 0;
  }
  return blinks_;
}

Presenter::Look Presenter::LookAt(int64_t now) {
  Look look;
  look.version = M.screenVersion;
  look.graphics = M.graphicsActive;
  look.pointer = M.graphicsActive && M.pointerVisibility == 0;
  if (look.pointer) {
    look.mouseX = M.mouseX;
    look.mouseY = M.mouseY;
  }
  look.blinkOn = !Blinks() || TextBlinkOn(now);
  return look;
}

bool Presenter::Due(int64_t now) {
  return !taken_ || !(LookAt(now) == look_);
}

bool Presenter::MemoryAsTaken() const {
  if (M.graphicsActive) return Same(M.pixels, pixels_) && Same(M.palette, palette_);
  return Same(M.cells, cells_);
}

bool Presenter::Take(int64_t now) {
  Look want = LookAt(now);
  // Written screen memory often holds what it held (a clock redrawn with
  // the same digits): compared before anything is drawn.
  if (taken_ && want.version != look_.version && want.graphics == look_.graphics &&
      MemoryAsTaken()) {
    look_.version = want.version;
  }
  if (taken_ && want == look_) return false;
  look_ = want;
  whole_ = !taken_;
  taken_ = true;
  if (M.graphicsActive) {
    pixels_ = M.pixels;
    palette_ = M.palette;
  } else {
    cells_ = M.cells;
  }
  std::swap(frame_, before_);
  RenderScreen(M, want.blinkOn, true, frame_);
  return true;
}

int64_t Presenter::NextTurn(int64_t now) {
  return Blinks() ? NextTextBlinkTurn(now) : INT64_MAX;
}

std::vector<Span> Presenter::ChangedParts() const {
  if (whole_ || frame_.width != before_.width || frame_.height != before_.height) {
    return {Span{0, 0, frame_.width, frame_.height}};
  }
  return ChangedSpans(before_.argb.data(), frame_.argb.data(), frame_.width, frame_.height);
}
