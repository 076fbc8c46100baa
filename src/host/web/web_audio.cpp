// The speaker in the browser: the window's synthesis (SpeakerSynth) fed with
// the same segments, its samples handed to the page's audio worklet
// (web/tarven-speaker.js) whenever it asks for more. The page plays machine
// time a fixed latency behind the clock, as the window's sound device does.
#include "host/web/web_audio.h"

#include "host/web/web_host.h"

#include <emscripten.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/host.h"
#include "host/render/speaker_synth.h"
#include "machine/machine.h"

namespace {

// Behind the clock by enough that every segment is known before it is
// drawn; the worklet keeps about as much again queued.
constexpr int64_t kLatencyNs = 30'000'000;
// Beyond this the audio clock is taken to have lost the machine's (a
// hidden page, a stall) and playback jumps back into step.
constexpr int64_t kResyncNs = 40'000'000;

std::unique_ptr<SpeakerSynth> synth;  // none until the page opens the sound
double playedUpTo = 0;                // machine time of the next sample drawn
bool started = false;
std::vector<float> samples;

}  // namespace

namespace web {

// The machine's speaker events, handed to the synthesis as the window does.
void PlaySpeaker(const SpeakerEvent& event) {
  if (synth) synth->Play(event);
}

}  // namespace web

// The page's side: opens the sound at the audio device's rate, then takes
// `count` samples at a time (a pointer into the module's memory, valid until
// the next call).
extern "C" EMSCRIPTEN_KEEPALIVE void tarven_audio_open(int sampleRate) {
  if (!synth || synth->SampleRate() != sampleRate)
    synth = std::make_unique<SpeakerSynth>(sampleRate);
  started = false;
}

extern "C" EMSCRIPTEN_KEEPALIVE const float* tarven_audio_fill(int count) {
  samples.assign(static_cast<size_t>(count), 0.0f);
  if (!synth) return samples.data();
  // The two clocks drift apart slowly; steer towards the machine's a little
  // every block so no correction is ever heard.
  // By the page's clock: machine time stands still while the game sleeps.
  const double target = static_cast<double>(web::ClockNs() - kLatencyNs);
  if (!started || std::abs(target - playedUpTo) > kResyncNs) {
    playedUpTo = target;
    started = true;
  } else {
    playedUpTo += (target - playedUpTo) / 32;
  }
  synth->Render(playedUpTo, samples.data(), count);
  playedUpTo += count * 1e9 / synth->SampleRate();
  return samples.data();
}

// 1 when nothing more would sound from where the samples have got to (no
// tone to come, the ringing over): the page may then send the worklet
// silence and stop drawing until the game sounds again.
extern "C" EMSCRIPTEN_KEEPALIVE int tarven_audio_quiet() {
  return !synth || synth->Quiet(playedUpTo) ? 1 : 0;
}

// The game sounds again after a quiet spell: the next samples are drawn
// from the clock as it is now, not from where they stopped, so the sound
// just queued is drawn whole however soon the page asks for samples.
extern "C" EMSCRIPTEN_KEEPALIVE void tarven_audio_wake() {
  playedUpTo = static_cast<double>(web::ClockNs() - kLatencyNs);
  started = true;
}

// The samples of one tone, or of the beep (frequency 0), sounding alone from
// machine time 0 as this host's path draws them: for the check that the page
// sounds as the window.
extern "C" EMSCRIPTEN_KEEPALIVE const float* tarven_audio_sample_tone(int sampleRate, int frequency,
                                                                      int periods, int count) {
  SpeakerSynth alone(sampleRate);
  if (frequency == 0) {
    alone.Play({SpeakerEvent::Kind::Beep, 0, kBeepHz, kBeepPeriods});
  } else {
    alone.Play({SpeakerEvent::Kind::Tone, 0, frequency, periods});
  }
  samples.assign(static_cast<size_t>(count), 0.0f);
  alone.Render(0, samples.data(), count);
  return samples.data();
}
