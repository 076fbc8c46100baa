// The PC's clocks in machine time: the tick counter, the sound timer's
// periods and the text blink. Pure arithmetic, no host: tools and tests that
// draw samples or pictures use it without one.
#include "machine/machine.h"

namespace {
__extension__ typedef __int128 Wide;  // for exact products of ns and clock rates
}  // namespace

// tick = floor(t * kTickClockHz / kTickDivisor) for t in seconds; exact in 128 bits.
int64_t TickCountAt(int64_t ns) {
  const Wide scaled = static_cast<Wide>(ns) * kTickClockHz;
  const Wide divisor = static_cast<Wide>(kTickDivisor) * kNsPerSecond;
  Wide q = scaled / divisor;
  if (scaled % divisor != 0 && scaled < 0) --q;  // floor, also before the start
  return static_cast<int64_t>(q);
}

int64_t TickStartNs(int64_t tick) {
  // Smallest ns with TickCountAt(ns) >= tick: ceil(tick * kTickDivisor * 1e9 / kTickClockHz).
  const Wide scaled = static_cast<Wide>(tick) * kTickDivisor * kNsPerSecond;
  Wide q = scaled / kTickClockHz;
  if (scaled % kTickClockHz != 0 && scaled > 0) ++q;
  return static_cast<int64_t>(q);
}

int64_t PeriodsToNs(int64_t periods) {
  return static_cast<int64_t>(static_cast<Wide>(periods) * kSoundDivisorPerPeriod * kNsPerSecond /
                              kSoundClockHz);
}

bool TextBlinkOn(int64_t ns) {
  const int64_t phase = ns % kBlinkCycleNs;
  return (phase < 0 ? phase + kBlinkCycleNs : phase) < kBlinkCycleNs / 2;
}

int64_t NextTextBlinkTurn(int64_t ns) {
  const int64_t phase = ((ns % kBlinkCycleNs) + kBlinkCycleNs) % kBlinkCycleNs;
  const int64_t cycleStart = ns - phase;
  return phase < kBlinkCycleNs / 2 ? cycleStart + kBlinkCycleNs / 2 : cycleStart + kBlinkCycleNs;
}
