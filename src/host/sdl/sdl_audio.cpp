// The speaker through SDL's sound device. The machine schedules every
// segment in machine time; the device plays machine time a fixed latency
// behind the clock, so each segment sounds at its moment and the game's
// timing never waits on the device.
//
// Between sounds the device rests: a tenth of a second after the last
// sound has played out it is closed (a paused SDL device still runs its
// thread, filling silence some fifty times a second), and the next sound
// opens it again. The synthesis keeps running in machine time meanwhile, so
// a sound that wakes the device is drawn from its start, never cut.
#include <fcntl.h>
#include <unistd.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0  // Windows: no exec to close it across
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "host/host.h"
#include "host/render/speaker_synth.h"
#include "host/sdl/sdl_parts.h"

namespace sdl_host {
namespace {

// Far enough behind the clock that every segment is known before it is
// drawn (a device buffer plus scheduling jitter), near enough not to lag.
constexpr int64_t kLatencyNs = 50'000'000;
// Beyond this the device's clock is taken to have lost the machine's (a
// stall, a suspended laptop) and playback jumps back into step.
constexpr int64_t kResyncNs = 40'000'000;
// A device just opened may start later than the sound that woke it; it
// catches up gently rather than jump over the sound's start.
constexpr int64_t kWakeResyncNs = 1'000'000'000;
// How long the device stays open after the last sound has played out.
constexpr int64_t kRestAfterNs = 100'000'000;
// Long quiet (a question, a menu), the sound system itself is closed too:
// some drivers keep a thread of their own awake (ALSA looks for new devices
// ten times a second).
constexpr int64_t kDeepRestAfterNs = 5'000'000'000;
// A device that has not asked for samples this long holds in its own
// buffer all it will play (some sinks ask rarely): it may rest too.
constexpr int64_t kStalledNs = 250'000'000;

SDL_AudioDeviceID device = 0;
bool subsystemUp = false;
std::unique_ptr<SpeakerSynth> synth;  // lives from the first opening on
double playedUpTo = 0;                // machine time of the next sample the device gets
bool started = false;
bool waking = false;
double wakeFrom = 0;                 // the first sample after opening is no later than this
int64_t lastSoundEnd = INT64_MIN;    // machine time the last sound queued ends
std::atomic<int64_t> lastFillAt{0};  // RealNow of the device's last request
bool wakePending = false;            // a sound came while the device rested
int64_t pendingFrom = 0;             // machine time it starts

void Fill(void*, Uint8* stream, int bytes) {
  float* out = reinterpret_cast<float*>(stream);
  const int count = bytes / static_cast<int>(sizeof(float));
  // The device and the monotonic clock drift apart slowly; steer towards the
  // clock a little every block so no correction is ever heard.
  const int64_t now = RealNow();
  lastFillAt = now;
  const double target = static_cast<double>(now - kLatencyNs);
  if (!started) {
    playedUpTo = waking ? std::min(target, wakeFrom) : target;
    started = true;
  } else if (playedUpTo - target > kResyncNs ||
             target - playedUpTo > (waking ? kWakeResyncNs : kResyncNs)) {
    playedUpTo = target;
  } else {
    playedUpTo += (target - playedUpTo) / 32;
  }
  if (std::abs(target - playedUpTo) < kResyncNs) waking = false;
  synth->Render(playedUpTo, out, count);
  playedUpTo += count * 1e9 / synth->SampleRate();
}

// ALSA and its plug-ins write their complaints straight to standard error;
// a missing device is said once, in one line, by the game instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

bool OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = synth ? synth->SampleRate() : 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;  // about 21 ms: fewer wake-ups, well inside the latency
  want.callback = Fill;
  SDL_AudioSpec have{};
  QuietStderr quiet;
  if (!subsystemUp) subsystemUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!subsystemUp) return false;
  // Once the synthesis has a rate, SDL converts to whatever the device wants.
  device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, synth ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) return false;
  if (!synth) synth = std::make_unique<SpeakerSynth>(have.freq);
  started = false;
  lastFillAt = RealNow();
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void NoDevice() {
  std::fputs("tarven: no sound device: playing silently\n", stderr);
  if (subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystemUp = false;
  synth.reset();
}

}  // namespace

void OpenSound() {
  {
    QuietStderr quiet;
    subsystemUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!subsystemUp || !OpenDevice()) {
    NoDevice();
    return;
  }
  lastSoundEnd = RealNow();  // rests soon unless the game sounds
}

void CloseSound() {
  if (device != 0) SDL_CloseAudioDevice(device);
  device = 0;
  synth.reset();
  if (subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystemUp = false;
}

void PlaySpeaker(const SpeakerEvent& event) {
  if (!synth) return;  // no sound device: silent
  if (device != 0) {
    SDL_LockAudioDevice(device);
    synth->Play(event);
    SDL_UnlockAudioDevice(device);
  } else {
    synth->Play(event);  // no thread draws on it while the device rests
  }
  if (event.kind == SpeakerEvent::Kind::Silence) return;
  lastSoundEnd = std::max(lastSoundEnd, event.start + PeriodsToNs(event.periods));
  if (device == 0 && (event.kind == SpeakerEvent::Kind::Beep || event.frequency > 0)) {
    // Opened by WakeSound once the picture of this moment is shown: opening
    // takes a little while, and the sound is drawn from its start anyway.
    if (!wakePending || event.start < pendingFrom) pendingFrom = event.start;
    wakePending = true;
  }
}

int64_t SoundRestsAt() {
  const int64_t end = std::max(lastSoundEnd, int64_t{0});
  if (device != 0) return end + kLatencyNs + kRestAfterNs;
  return subsystemUp ? end + kDeepRestAfterNs : INT64_MAX;
}

void RestSound(bool now) {
  if (device == 0) {
    if (subsystemUp && (now || RealNow() >= lastSoundEnd + kDeepRestAfterNs)) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystemUp = false;
    }
    return;
  }
  if (!now) {
    SDL_LockAudioDevice(device);
    const bool quiet = synth->Quiet(playedUpTo);
    SDL_UnlockAudioDevice(device);
    if (!quiet && RealNow() - lastFillAt.load() < kStalledNs) {
      // A fade or the filters still ring: look again a little later.
      lastSoundEnd = RealNow() - kLatencyNs - kRestAfterNs + 20'000'000;
      return;
    }
  }
  SDL_CloseAudioDevice(device);
  device = 0;
  if (now) RestSound(true);
}

void WakeSound() {
  if (!synth || device != 0) return;
  const int64_t from = RealNow() - kLatencyNs;
  if (!wakePending && synth->Quiet(static_cast<double>(from))) return;
  waking = true;
  wakeFrom = static_cast<double>(wakePending ? std::min(pendingFrom, from) : from);
  wakePending = false;
  if (!OpenDevice()) NoDevice();
}

}  // namespace sdl_host
