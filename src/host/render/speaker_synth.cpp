#include "host/render/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "machine/machine.h"

namespace {

constexpr double kHighPassHz = 120.0;
constexpr double kLowPassHz = 4800.0;
constexpr double kAttackSeconds = 0.0005;
constexpr double kReleaseSeconds = 0.003;

// The correction that turns a step of the naive square into a band-limited
// one: t is the phase since the step, dt the phase advance per sample.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Butterworth sections (Q = 1/sqrt 2) from the audio EQ cookbook.
template <typename Biquad>
void Design(Biquad& f, double cutoff, double rate, bool highPass) {
  double w = 2.0 * std::numbers::pi * cutoff / rate;
  double alpha = std::sin(w) / std::numbers::sqrt2;  // sin w / 2Q
  double c = std::cos(w);
  double a0 = 1.0 + alpha;
  if (highPass) {
    f.b0 = (1.0 + c) / 2.0 / a0;
    f.b1 = -(1.0 + c) / a0;
  } else {
    f.b0 = (1.0 - c) / 2.0 / a0;
    f.b1 = (1.0 - c) / a0;
  }
  f.b2 = f.b0;
  f.a1 = -2.0 * c / a0;
  f.a2 = (1.0 - alpha) / a0;
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sampleRate)
    : sampleRate_(sampleRate),
      nsPerSample_(static_cast<double>(kNsPerSecond) / sampleRate),
      attackStep_(1.0 / (kAttackSeconds * sampleRate)),
      releaseStep_(1.0 / (kReleaseSeconds * sampleRate)) {
  Design(highPass_, kHighPassHz, sampleRate, true);
  // A cut-off near Nyquist would be no filter at all: keep it below.
  Design(lowPass_, std::min(kLowPassHz, 0.45 * sampleRate), sampleRate, false);
}

void SpeakerSynth::Queue(int64_t startNs, int frequency, int periods) {
  if (periods <= 0) return;
  Silence(startNs);
  segments_.push_back({frequency, startNs, startNs + PeriodsToNs(periods)});
}

void SpeakerSynth::Silence(int64_t atNs) {
  while (!segments_.empty() && segments_.back().start >= atNs) segments_.pop_back();
  if (!segments_.empty()) segments_.back().end = std::min(segments_.back().end, atNs);
}

void SpeakerSynth::Play(const SpeakerEvent& event) {
  if (event.kind == SpeakerEvent::Kind::Silence) {
    Silence(event.start);
  } else {
    Queue(event.start, event.frequency, event.periods);
  }
}

int SpeakerSynth::FrequencyAt(double t) {
  while (!segments_.empty() && static_cast<double>(segments_.front().end) <= t) {
    segments_.pop_front();
  }
  if (segments_.empty() || static_cast<double>(segments_.front().start) > t) return 0;
  return segments_.front().frequency;
}

bool SpeakerSynth::Quiet(double fromNs) const {
  if (envelope_ > 0.0) return false;
  // The filters' last ringing, far below the smallest step a sample shows.
  constexpr double kAtRest = 1e-9;
  for (const Biquad* f : {&highPass_, &lowPass_}) {
    if (std::abs(f->z1) > kAtRest || std::abs(f->z2) > kAtRest) return false;
  }
  return std::none_of(segments_.begin(), segments_.end(), [fromNs](const Segment& s) {
    return s.frequency > 0 && static_cast<double>(s.end) > fromNs;
  });
}

void SpeakerSynth::Render(double startNs, float* out, int count) {
  // Tones too high to draw as a wave are out of the speaker's (and ear's)
  // reach anyway: they sound as silence.
  const double highest = 0.45 * sampleRate_;
  for (int i = 0; i < count; ++i) {
    int frequency = FrequencyAt(startNs + i * nsPerSample_);
    if (frequency > 0 && frequency < highest) {
      if (envelope_ == 0.0) phase_ = 0.0;  // a tone from silence starts on its edge
      frequency_ = frequency;
      envelope_ = std::min(1.0, envelope_ + attackStep_);
    } else {
      envelope_ = std::max(0.0, envelope_ - releaseStep_);
    }
    double wave = 0.0;
    if (envelope_ > 0.0) {
      double dt = frequency_ / sampleRate_;
      wave = (phase_ < 0.5 ? 1.0 : -1.0) + PolyBlep(phase_, dt) -
             PolyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
      phase_ += dt;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
    double x = kLevel * envelope_ * wave;
    out[i] = static_cast<float>(lowPass_.Step(highPass_.Step(x)));
  }
}
