// The machine's host in virtual time, for the unit tests.
#include "fake_host.h"

#include <algorithm>

#include "host/host.h"

namespace fake {

// The one record that the fake host functions below and the tests share; Reset replaces it whole
// with a default State.
State host;

namespace {

// Hands one input to the machine's queue stamped with its own scheduled time, not the host's
// current time.
void Queue(const Input& in) {
  if (in.isKey) {
    QueueKey(in.at, {in.ascii, in.scan});
  } else {
    QueuePress(in.at, in.button);
  }
}

// Queues every input due by `until`, stamped with its own time.
void QueueUntil(int64_t until) {
  // Stops at the first input due later, which relies on Schedule keeping the deque sorted by time.
  while (!host.scheduled.empty() && host.scheduled.front().at <= until) {
    Queue(host.scheduled.front());
    host.scheduled.pop_front();
  }
}

void Schedule(const Input& in) {
  // upper_bound places a new input after any with the same time, so two keys both at 5 ms arrive
  // in the order they were scheduled.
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

// An input wait ends at the first scheduled input due by the deadline, and time moves to it but
// never backwards. With an endless deadline and nothing scheduled the wait could never end, so the
// test fails and the throw unwinds the machine.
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
    fake::Queue(in);
    return;
  }
  // Adding lateBy to an INT64_MAX deadline would overflow, so such a deadline stays at INT64_MAX.
  const int64_t end = deadline > INT64_MAX - host.lateBy ? INT64_MAX : deadline + host.lateBy;
  fake::QueueUntil(end);
  host.now = std::max(host.now, end);
}

// Each poll costs 1 ms, so a machine polling in a loop sees time pass and scheduled input arrive.
void Poll() {
  host.now += fake::kMs;
  fake::QueueUntil(host.now);
}

void Speaker(const SpeakerEvent& event) {
  switch (event.kind) {
    case SpeakerEvent::Kind::Tone:
    case SpeakerEvent::Kind::Rest:
      host.sounds.push_back({event.start, event.frequency, event.periods});
      break;
    case SpeakerEvent::Kind::Silence:
      host.silenced.push_back(event.start);
      break;
    case SpeakerEvent::Kind::Beep:
      ++host.beeps;
      host.beepTimes.push_back(event.start);
      break;
  }
}
void ModeChanged(bool graphics) {
  host.modes.push_back(graphics);
}
void FatalError(std::string_view message) {
  host.fatals.emplace_back(message);
}
void FileChangeBegins(std::string_view path) {
  host.fileChanges.push_back("begin " + std::string(path));
}
void FileChangeEnds(std::string_view path) {
  host.fileChanges.push_back("end " + std::string(path));
}
// Also logged among the file changes, so tests can check that the write falls between begin and
// end.
void FileWritten(std::string_view path) {
  host.written.emplace_back(path);
  host.fileChanges.push_back("written " + std::string(path));
}

}  // namespace host
