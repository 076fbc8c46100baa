// The machine's host in virtual time, for the unit tests.
#include "fake_host.h"

#include <algorithm>

#include "host/host.h"

namespace fake {

State host;

namespace {

void Deliver(const Input& in) {
  if (in.isKey) {
    PushKey(in.ascii, in.scan);
  } else {
    PressMouseButton(in.button);
  }
}

// Hands over every input due by `until`, moving time to each as it comes.
void DeliverUntil(int64_t until) {
  while (!host.scheduled.empty() && host.scheduled.front().at <= until) {
    const Input in = host.scheduled.front();
    host.scheduled.pop_front();
    host.now = std::max(host.now, in.at);
    Deliver(in);
  }
}

void Schedule(const Input& in) {
  const auto later = std::upper_bound(host.scheduled.begin(), host.scheduled.end(), in.at,
                                      [](int64_t at, const Input& i) { return at < i.at; });
  host.scheduled.insert(later, in);
}

}  // namespace

void Reset() {
  host = State{};
  ResetMachine();
}

void KeyAt(int64_t at, uint8_t ascii, uint8_t scan) {
  Schedule({at, true, ascii, scan, 0});
}
void PressAt(int64_t at, int button) {
  Schedule({at, false, 0, 0, button});
}

}  // namespace fake

namespace host {

using fake::host;

int64_t Now() {
  return host.now;
}

void Wait(int64_t deadline, WaitKind kind) {
  if (kind == WaitKind::Input) {
    if (host.scheduled.empty() || host.scheduled.front().at > deadline) {
      if (deadline == INT64_MAX) {
        ADD_FAILURE() << "the machine waits for input and none is scheduled";
        throw fake::NoInputScheduled{};
      }
      host.now = std::max(host.now, deadline);
      return;
    }
    // The first input that comes ends the wait.
    const fake::Input in = host.scheduled.front();
    host.scheduled.pop_front();
    host.now = std::max(host.now, in.at);
    fake::Deliver(in);
    return;
  }
  const int64_t end = deadline > INT64_MAX - host.lateBy ? INT64_MAX : deadline + host.lateBy;
  fake::DeliverUntil(end);
  host.now = std::max(host.now, end);
}

void Poll() {
  host.now += fake::kMs;
  fake::DeliverUntil(host.now);
}

void SoundQueued(int64_t start, int frequency, int periods) {
  host.sounds.push_back({start, frequency, periods});
}
void SoundSilenced(int64_t at) {
  host.silenced.push_back(at);
}
void Beep() {
  ++host.beeps;
}
void ModeChanged(bool graphics) {
  host.modes.push_back(graphics);
}
void FatalError(std::string_view message) {
  host.fatals.emplace_back(message);
}
void FileWritten(std::string_view path) {
  host.written.emplace_back(path);
}

}  // namespace host
