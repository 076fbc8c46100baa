// The PC speaker made audible on a modern sound device: the square waves of
// the machine's tone queue, drawn with band-limited edges (polyBLEP), through
// a high-pass near 120 Hz and a gentle low-pass near 4.8 kHz as the small
// speaker cone and its case would shape them, with a short fade whenever the
// speaker starts or stops so that nothing clicks. Host-independent: a host
// feeds in the scheduled segments and pulls samples for a stretch of machine
// time. Not thread-safe; a host with an audio thread guards it with its lock.
#pragma once

#include <cstdint>
#include <deque>

#include "machine/machine.h"

class SpeakerSynth {
 public:
  explicit SpeakerSynth(int sampleRate);

  // A tone (frequency > 0) or rest (0) sounding from startNs for `periods`
  // sound periods (PeriodsToNs). The speaker has one
  // voice: whatever was queued to sound at or after startNs gives way.
  void Queue(int64_t startNs, int frequency, int periods);
  // The speaker stops at atNs and everything queued after it is dropped.
  void Silence(int64_t atNs);
  // What the machine told the speaker: tones, rests and the beep are queued
  // alike, silence silences.
  void Play(const SpeakerEvent& event);

  // Fills out[0..count) with the sound of machine time startNs onwards, one
  // sample every 1/sampleRate s. Consecutive calls continue each other.
  void Render(double startNs, float* out, int count);

  // Nothing sounds from machine time fromNs on until something more is
  // queued: no tone still to come, the fade and the filters' ringing over.
  // A host may stop drawing samples then and send silence.
  bool Quiet(double fromNs) const;

  int SampleRate() const { return sampleRate_; }
  // Peak of the square wave before the filters (about -12 dBFS after them).
  static constexpr float kLevel = 0.14f;

 private:
  struct Segment {
    int frequency;
    int64_t start;
    int64_t end;
  };
  // Second-order section (transposed direct form II).
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Step(double x) {
      double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };

  int FrequencyAt(double t);

  int sampleRate_;
  double nsPerSample_;
  double attackStep_;
  double releaseStep_;
  std::deque<Segment> segments_;
  double phase_ = 0;      // 0..1 through the square wave's period
  double frequency_ = 0;  // of the wave now sounding (kept while it fades out)
  double envelope_ = 0;   // 0 silent .. 1 full
  Biquad highPass_;
  Biquad lowPass_;
};
