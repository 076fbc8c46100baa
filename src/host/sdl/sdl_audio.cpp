// The speaker through SDL's sound device. The machine schedules every
// segment in machine time; the device plays machine time a fixed latency
// behind the clock, so each segment sounds at its moment and the game's
// timing never waits on the device.
#include <cmath>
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

SDL_AudioDeviceID device = 0;
std::unique_ptr<SpeakerSynth> synth;
double playedUpTo = 0;  // machine time of the next sample the device gets
bool started = false;

void Fill(void*, Uint8* stream, int bytes) {
  float* out = reinterpret_cast<float*>(stream);
  const int count = bytes / static_cast<int>(sizeof(float));
  // The device and the monotonic clock drift apart slowly; steer towards the
  // clock a little every block so no correction is ever heard.
  const double target = static_cast<double>(RealNow() - kLatencyNs);
  if (!started || std::abs(target - playedUpTo) > kResyncNs) {
    playedUpTo = target;
    started = true;
  } else {
    playedUpTo += (target - playedUpTo) / 32;
  }
  synth->Render(playedUpTo, out, count);
  playedUpTo += count * 1e9 / synth->SampleRate();
}

}  // namespace

void OpenSound() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound: same game, silent
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;  // about 21 ms: fewer wake-ups, well inside the latency
  want.callback = Fill;
  SDL_AudioSpec have{};
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  synth = std::make_unique<SpeakerSynth>(have.freq);
  SDL_PauseAudioDevice(device, 0);
}

void CloseSound() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  synth.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void PlaySpeaker(const SpeakerEvent& event) {
  if (device == 0) return;
  SDL_LockAudioDevice(device);
  synth->Play(event);
  SDL_UnlockAudioDevice(device);
}

}  // namespace sdl_host
