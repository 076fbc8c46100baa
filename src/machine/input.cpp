// Keyboard buffer, mouse driver and clock-tick waits.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "host/host.h"
#include "machine/machine.h"
#include "machine/waits.h"

namespace {

constexpr size_t kKeyBufferSize = 15;  // the BIOS buffer holds 15 keystrokes

Keystroke TakeKey() {
  const Keystroke k = M.keys.front();
  M.keys.pop_front();
  return k;
}

// `awaited` tells a host with keys on its screen which to offer (see
// Machine::awaitedKeys).
void WaitForInput(std::string_view awaited) {
  M.awaitedKeys = awaited;
  WaitUntil(INT64_MAX, host::WaitKind::Input);
  M.awaitedKeys.clear();
}

// Reads a button's press count and starts it again from 0.
int TakePresses(int& count) {
  const int n = count;
  count = 0;
  return n;
}

}  // namespace

// --- Host side -------------------------------------------------------------

namespace {

const InputListener* listener = nullptr;

// The BIOS beeps and drops a keystroke into a full buffer, the moment the
// key comes.
void KeyArrives(Keystroke key, int64_t at) {
  if (listener != nullptr && listener->keystroke != nullptr)
    listener->keystroke(key.ascii, key.scan);
  if (M.keys.size() >= kKeyBufferSize) {
    host::Speaker({SpeakerEvent::Kind::Beep, at, kBeepHz, kBeepPeriods});
    return;
  }
  M.keys.push_back(key);
}

void Queue(InputEvent event) {
  // Stamps never go backwards, so the oldest event is always the first due.
  if (!M.input.empty()) event.at = std::max(event.at, M.input.back().at);
  M.input.push_back(event);
  TakeDueInput();  // an event whose moment has come is taken at once
}

}  // namespace

void QueueKey(int64_t at, Keystroke key) {
  Queue({InputEvent::Kind::Key, at, key.ascii, key.scan});
}

void QueueMove(int64_t at, int x, int y) {
  Queue({InputEvent::Kind::Move, at, x, y});
}

void QueueMoveBy(int64_t at, int dx, int dy) {
  Queue({InputEvent::Kind::MoveBy, at, dx, dy});
}

void QueuePress(int64_t at, int button) {
  Queue({InputEvent::Kind::Press, at, button, 0});
}

void TakeDueInput() {
  const int64_t now = Now();
  while (!M.input.empty() && M.input.front().at <= now) {
    const InputEvent e = M.input.front();
    M.input.pop_front();
    switch (e.kind) {
      case InputEvent::Kind::Key:
        KeyArrives({static_cast<uint8_t>(e.a), static_cast<uint8_t>(e.b)}, e.at);
        break;
      case InputEvent::Kind::Move:
        MoveMouseTo(e.a, e.b);
        break;
      case InputEvent::Kind::MoveBy:
        MoveMouseTo(M.mouseX + e.a, M.mouseY + e.b);
        break;
      case InputEvent::Kind::Press:
        PressMouseButton(e.a);
        break;
    }
  }
}

void WaitUntil(int64_t deadline, host::WaitKind kind) {
  host::Wait(deadline, kind);
  TakeDueInput();
}

void PollHost() {
  host::Poll();
  TakeDueInput();
}

void PushKey(uint8_t ascii, uint8_t scan) {
  KeyArrives({ascii, scan}, Now());
}

namespace {

// The driver's own moves (the game placing the pointer, new limits) are not
// input and are not recorded.
void MovePointer(int x, int y) {
  const int nx = std::clamp(x, M.mouseMinX, M.mouseMaxX);
  const int ny = std::clamp(y, M.mouseMinY, M.mouseMaxY);
  if (nx == M.mouseX && ny == M.mouseY) return;
  M.mouseX = nx;
  M.mouseY = ny;
  if (M.pointerVisibility == 0) ++M.screenVersion;
}

}  // namespace

void ListenToInput(const InputListener* l) {
  listener = l;
}

void MoveMouseTo(int x, int y) {
  const int wasX = M.mouseX, wasY = M.mouseY;
  MovePointer(x, y);
  if ((M.mouseX != wasX || M.mouseY != wasY) && listener != nullptr &&
      listener->pointer != nullptr) {
    listener->pointer(M.mouseX, M.mouseY);
  }
}

void PressMouseButton(int button) {
  if (listener != nullptr && listener->press != nullptr) listener->press(button);
  if (button == 0) {
    ++M.leftPresses;
  } else if (button == 1) {
    ++M.rightPresses;
  }
}

// --- Keyboard ----------------------------------------------------------------

void FlushKeys() {
  M.keys.clear();
}

std::string ReadKey() {
  while (M.keys.empty()) WaitForInput("*");
  return std::string(1, static_cast<char>(TakeKey().ascii));
}

std::string WaitKeyIn(std::string_view allowed) {
  for (;;) {
    while (M.keys.empty()) WaitForInput(allowed.empty() ? "*" : allowed);
    int code = TakeKey().ascii;
    if (code == 0) continue;  // arrows, function keys
    if (code >= 'a' && code <= 'z') code -= 32;
    const char c = static_cast<char>(code);
    // Upper-casing comes first, so lower-case letters in `allowed` never match.
    if (allowed.empty() || allowed.find(c) != std::string_view::npos) return std::string(1, c);
  }
}

void PollInput(int mouseOn, int& ascii, int& scan, int& leftPresses, int& rightPresses) {
  PollHost();
  ascii = 0;
  scan = 0;
  if (!M.keys.empty()) {
    const Keystroke k = TakeKey();
    ascii = k.ascii;
    scan = k.scan;
  }
  if (mouseOn != 0) {
    leftPresses = TakePresses(M.leftPresses);
    rightPresses = TakePresses(M.rightPresses);
  } else {
    // The counts stay unread, so presses made meanwhile count at the next read.
    leftPresses = 0;
    rightPresses = 0;
  }
}

void WaitInput(int mouseOn, int& ascii, int& scan, int& leftPresses, int& rightPresses) {
  for (;;) {
    if (!M.keys.empty()) {
      const Keystroke k = TakeKey();
      ascii = k.ascii;
      scan = k.scan;
      leftPresses = 0;
      rightPresses = 0;
      return;
    }
    if (mouseOn != 0) {
      const int left = TakePresses(M.leftPresses);
      const int right = TakePresses(M.rightPresses);
      if (left > 0 || right > 0) {
        ascii = 0;
        scan = 0;
        leftPresses = left;
        rightPresses = right;
        return;
      }
    }
    WaitForInput(mouseOn != 0 ? "*" : "#");
  }
}

// --- Ticks ---------------------------------------------------------------------

void WaitTicks(unsigned n) {
  int64_t noted = TickCountAt(Now());
  for (unsigned changes = 0; changes < n;) {
    WaitUntil(TickStartNs(noted + 1), host::WaitKind::Time);
    const int64_t tick = TickCountAt(Now());
    // A jump over several ticks is seen as one change, as a polling loop would.
    if (tick != noted) {
      noted = tick;
      ++changes;
    }
  }
}

void WaitSeconds(unsigned n) {
  const uint32_t ticks = static_cast<uint32_t>(18u * n);  // formed in 32 bits
  WaitTicks(ticks);
}

// --- Mouse ---------------------------------------------------------------------

void MouseShow() {
  if (M.pointerVisibility == 0) return;
  ++M.pointerVisibility;
  if (M.pointerVisibility == 0) ++M.screenVersion;
}

void MouseHide() {
  if (M.pointerVisibility == 0) ++M.screenVersion;
  --M.pointerVisibility;
}

void MouseGetPosition(int& x, int& y) {
  x = M.mouseX;
  y = M.mouseY;
}

void MouseSetPosition(int x, int y) {
  MovePointer(x, y);
}

void MouseSetLimits(int minX, int minY, int maxX, int maxY) {
  M.mouseMinX = std::min(minX, maxX);
  M.mouseMaxX = std::max(minX, maxX);
  M.mouseMinY = std::min(minY, maxY);
  M.mouseMaxY = std::max(minY, maxY);
  MovePointer(M.mouseX, M.mouseY);
}
