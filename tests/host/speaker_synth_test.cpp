#include "host/render/speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "machine/machine.h"

namespace {

constexpr int kRate = 48000;
constexpr int64_t kMs = 1'000'000;

// Periods of the sound timer closest to a length in milliseconds.
int PeriodsFor(double ms) {
  return static_cast<int>(std::lround(ms * 1e-3 * kSoundClockHz / kSoundDivisorPerPeriod));
}

// Renders [0, lengthMs) of machine time in blocks of an awkward size, as an
// audio device asks for it.
std::vector<float> RenderMs(SpeakerSynth& synth, double lengthMs) {
  std::vector<float> out(static_cast<size_t>(lengthMs * kRate / 1000));
  const int block = 333;
  for (size_t i = 0; i < out.size(); i += block) {
    int n = static_cast<int>(std::min<size_t>(block, out.size() - i));
    synth.Render(static_cast<double>(i) * 1e9 / kRate, out.data() + i, n);
  }
  return out;
}

size_t SampleAt(double ms) {
  return static_cast<size_t>(ms * kRate / 1000);
}

double Peak(const std::vector<float>& s, double fromMs, double toMs) {
  double peak = 0;
  for (size_t i = SampleAt(fromMs); i < SampleAt(toMs) && i < s.size(); ++i) {
    peak = std::max(peak, std::fabs(double{s[i]}));
  }
  return peak;
}

// Strength of one frequency in a stretch (a single DFT bin, Goertzel).
double Strength(const std::vector<float>& s, double fromMs, double toMs, double hz) {
  double re = 0, im = 0;
  size_t first = SampleAt(fromMs);
  size_t last = SampleAt(toMs);
  for (size_t i = first; i < last; ++i) {
    double a = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
    re += s[i] * std::cos(a);
    im -= s[i] * std::sin(a);
  }
  return std::hypot(re, im) / static_cast<double>(last - first);
}

TEST(SpeakerSynth, ToneSoundsAtItsFundamentalAndComfortableLevel) {
  for (int hz : {100, 200, 262, 440, 1000, 3000}) {
    SCOPED_TRACE(hz);
    SpeakerSynth synth(kRate);
    synth.Queue(0, hz, PeriodsFor(600));
    std::vector<float> s = RenderMs(synth, 600);
    // Past the first moments, the fundamental stands well above what lies
    // between the harmonics of a square wave.
    double fundamental = Strength(s, 50, 550, hz);
    EXPECT_GT(fundamental, 0.02);
    EXPECT_GT(fundamental, 10 * Strength(s, 50, 550, hz * 1.5));
    EXPECT_GT(fundamental, 10 * Strength(s, 50, 550, hz * 0.5));
    // Loud enough to hear, never near full scale.
    EXPECT_GT(Peak(s, 50, 550), 0.1);
    EXPECT_LT(Peak(s, 0, 600), 0.35);
  }
}

TEST(SpeakerSynth, OutputStaysInRangeAtEveryFrequency) {
  for (int hz : {37, 5000, 11000, 21599, 23999, 24000, 32767}) {
    SCOPED_TRACE(hz);
    SpeakerSynth synth(kRate);
    synth.Queue(0, hz, PeriodsFor(100));
    std::vector<float> s = RenderMs(synth, 150);
    for (float v : s) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 0.35f) << v;
  }
}

TEST(SpeakerSynth, ToneSoundsOnlyDuringItsSegment) {
  // One clock tick (33 periods, 56.6 ms) from 100 ms.
  SpeakerSynth synth(kRate);
  synth.Queue(100 * kMs, 440, 33);
  std::vector<float> s = RenderMs(synth, 300);
  EXPECT_EQ(Peak(s, 0, 99.9), 0.0);
  EXPECT_GT(Peak(s, 101, 156), 0.1);
  EXPECT_GT(Strength(s, 101, 156, 440), 0.02);
  EXPECT_LT(Peak(s, 185, 300), 1e-3);
}

TEST(SpeakerSynth, RestAndEmptyQueueAreSilent) {
  SpeakerSynth synth(kRate);
  synth.Queue(0, 0, PeriodsFor(100));
  std::vector<float> s = RenderMs(synth, 200);
  EXPECT_EQ(Peak(s, 0, 200), 0.0);
}

// The largest change from one sample to the next within a stretch.
double LargestStep(const std::vector<float>& s, double fromMs, double toMs) {
  double step = 0;
  for (size_t i = SampleAt(fromMs) + 1; i < SampleAt(toMs); ++i) {
    step = std::max(step, std::fabs(double{s[i]} - s[i - 1]));
  }
  return step;
}

TEST(SpeakerSynth, StopsAndStartsFadeWithoutAStep) {
  // 50 Hz: a half-wave lasts 10 ms, so a stop at 105 ms falls between two
  // edges and a cut would show as a step there.
  struct Case {
    const char* how;
    bool silence;  // speaker silenced rather than the tone running out
  };
  for (Case c : {Case{"tone runs out", false}, Case{"silenced", true}}) {
    SCOPED_TRACE(c.how);
    SpeakerSynth synth(kRate);
    if (c.silence) {
      synth.Queue(0, 50, PeriodsFor(1000));
      synth.Silence(105 * kMs);
    } else {
      synth.Queue(0, 50, PeriodsFor(105));
    }
    std::vector<float> s = RenderMs(synth, 200);
    EXPECT_GT(Peak(s, 100, 104), 0.03);  // still sounding just before
    EXPECT_LT(LargestStep(s, 104, 120), 0.01);
    EXPECT_LT(Peak(s, 140, 200), 1e-3);  // then silent
    // The start fades in too: no jump from silence to the full level.
    EXPECT_LT(std::fabs(s[0]), 0.01);
    EXPECT_LT(LargestStep(s, 0, 5), 0.01);
  }
}

TEST(SpeakerSynth, LaterSegmentTakesOverAndTunesPlayInOrder) {
  SpeakerSynth synth(kRate);
  // A long tone that a new one starting at 100 ms replaces, then a rest and
  // a third tone: the speaker's single voice.
  synth.Queue(0, 300, PeriodsFor(1000));
  synth.Queue(100 * kMs, 1200, PeriodsFor(100));
  synth.Queue(200 * kMs, 0, PeriodsFor(100));
  synth.Queue(300 * kMs, 700, PeriodsFor(100));
  std::vector<float> s = RenderMs(synth, 450);
  EXPECT_GT(Strength(s, 20, 95, 300), 10 * Strength(s, 20, 95, 1200));
  EXPECT_GT(Strength(s, 110, 195, 1200), 10 * Strength(s, 110, 195, 300));
  EXPECT_LT(Peak(s, 230, 299), 1e-3);
  EXPECT_GT(Strength(s, 310, 395, 700), 10 * Strength(s, 310, 395, 300));
  EXPECT_LT(Peak(s, 430, 450), 1e-3);
}

}  // namespace

namespace {

// A host may send silence instead of samples once the synthesis is quiet:
// nothing it would have drawn from then on can be heard.
TEST(SpeakerSynth, QuietOnlyWhenNothingMoreWouldSound) {
  SpeakerSynth synth(kRate);
  EXPECT_TRUE(synth.Quiet(0));
  synth.Queue(0, 0, PeriodsFor(50));  // a rest sounds as nothing
  EXPECT_TRUE(synth.Quiet(0));
  synth.Queue(100 * kMs, 440, 33);  // a clock tick to come, 100 to 156.6 ms
  EXPECT_FALSE(synth.Quiet(0));

  std::vector<float> block(480);  // 10 ms
  double quietAt = -1;
  double loudestAfter = 0;
  double t = 0;
  for (int i = 0; i < 100; ++i, t += 10 * kMs) {
    if (quietAt < 0 && t > 100 * kMs && synth.Quiet(t)) quietAt = t;
    synth.Render(t, block.data(), static_cast<int>(block.size()));
    if (quietAt >= 0) {
      for (float x : block) loudestAfter = std::max(loudestAfter, std::fabs(double{x}));
    }
  }
  ASSERT_GE(quietAt, 156 * kMs) << "quiet before the tick ended";
  EXPECT_LT(quietAt, 400 * kMs) << "the ringing is short";
  EXPECT_LT(loudestAfter, 1e-6);

  // A tone silenced before it sounds leaves it quiet.
  synth.Queue(2000 * kMs, 440, 33);
  EXPECT_FALSE(synth.Quiet(t));
  synth.Silence(1500 * kMs);
  EXPECT_TRUE(synth.Quiet(t));
}

}  // namespace
