// The speaker queue: tone lengths in periods, the waits, and the tunes.
#include <gtest/gtest.h>

#include <vector>

#include "fake_host.h"
#include "machine/machine.h"

namespace {

using fake::kMs;
using fake::MachineTest;
using fake::Sound;

// One period in whole nanoseconds.
const int64_t kPeriod = PeriodsToNs(1);

TEST_F(MachineTest, APeriodIs2048PitCycles) {
  // A period is 2048 cycles of the 1,193,182 Hz PIT, 1,716,418.79 ns with the fraction dropped.
  EXPECT_EQ(PeriodsToNs(1), 1'716'418);  // 1.716418 ms
  EXPECT_EQ(PeriodsToNs(582), 998'955'733);
  // Counted whole, these periods make exactly 2048 s, while 1,193,182 × the one-period value would
  // fall almost a millisecond short.
  EXPECT_EQ(PeriodsToNs(1'193'182), 2048 * kNsPerSecond);  // exact, no drift
}

TEST_F(MachineTest, ToneLengthsInPeriods) {
  struct Case {
    float ticks;
    int periods;
  };
  // Each case is ticks × 33 with the fraction dropped, e.g. 0.2 → 6.6 → 6; 3000 would give 99,000
  // and is held at 65,535.
  for (const Case& c : {Case{1, 33}, Case{0.5f, 16}, Case{0.2f, 6}, Case{0.1f, 3}, Case{18, 594},
                        Case{3000, 65535}}) {
    fake::Reset();
    Tone(200, c.ticks);
    ASSERT_EQ(fake::host.sounds.size(), 1u) << c.ticks;
    EXPECT_EQ(fake::host.sounds[0], (Sound{0, 200, c.periods})) << c.ticks;
    EXPECT_EQ(fake::host.now, 0);  // a single tone returns at once
    ASSERT_EQ(M.sound.size(), 1u);
    EXPECT_EQ(M.sound[0].end, PeriodsToNs(c.periods));
  }
}

TEST_F(MachineTest, ASecondToneWaitsForTheFirstToSoundOut) {
  // Tone returns once at most one period of the queue is left, which is why the clock is checked
  // against firstEnd − kPeriod below.
  fake::host.now = 5 * kMs;
  Tone(300, 1);
  Tone(400, 1);
  const int64_t firstEnd = 5 * kMs + PeriodsToNs(33);
  EXPECT_EQ(fake::host.now, firstEnd - kPeriod);  // at most one period was left
  // The second tone starts at firstEnd, not at the moment Tone returned.
  EXPECT_EQ(fake::host.sounds, (std::vector<Sound>{{5 * kMs, 300, 33}, {firstEnd, 400, 33}}));
  // Back to back, the chain is timed from its start.
  EXPECT_EQ(M.sound.back().end, 5 * kMs + PeriodsToNs(66));
  // After a pause the next tone starts when it is asked for.
  fake::host.now = 1 * kNsPerSecond;
  Tone(500, 0.5f);
  EXPECT_EQ(fake::host.sounds.back(), (Sound{kNsPerSecond, 500, 16}));
  EXPECT_EQ(fake::host.now, kNsPerSecond);
  EXPECT_EQ(M.sound.size(), 1u);  // the finished tones are gone
}

TEST_F(MachineTest, ToneOfLengthZeroSilencesAtOnce) {
  Tone(200, 10);
  fake::host.now = 20 * kMs;
  // The 330-period first tone is still playing at 20 ms; length 0 empties the queue and silences
  // the host at that moment.
  Tone(500, 0);
  EXPECT_TRUE(M.sound.empty());
  EXPECT_EQ(fake::host.silenced, std::vector<int64_t>{20 * kMs});
  Tone(300, 1);  // nothing left to wait for
  EXPECT_EQ(fake::host.now, 20 * kMs);
  EXPECT_EQ(fake::host.sounds.back(), (Sound{20 * kMs, 300, 33}));
}

TEST_F(MachineTest, AToneTooShortForOneUnitDoesNothing) {
  Tone(200, 10);
  // 0.01 × 33 = 0.33 gives no whole period, so the call is dropped without even silencing.
  Tone(200, 0.01f);
  EXPECT_EQ(fake::host.sounds.size(), 1u);
  EXPECT_EQ(fake::host.now, 0);
  EXPECT_TRUE(fake::host.silenced.empty());
}

TEST_F(MachineTest, BadTonesStopTheProgram) {
  struct Case {
    int frequency;
    float ticks;
  };
  // Frequencies 37 to 32767 and lengths 0 to 65535 ticks are allowed; the calls at those limits
  // after this loop pass.
  for (const Case& c : {Case{36, 1}, Case{32768, 1}, Case{200, -1}, Case{200, 65536}}) {
    EXPECT_THROW(Tone(c.frequency, c.ticks), ProgramEnd) << c.frequency << " " << c.ticks;
  }
  Tone(37, 1);
  Tone(32767, 65535);
  EXPECT_EQ(fake::host.fatals.size(), 4u);
}

TEST_F(MachineTest, BeepWaitsForTheToneToEnd) {
  Tone(200, 1);
  // Beep waits out the whole queue first.
  Beep();
  EXPECT_EQ(fake::host.beeps, 1);
  EXPECT_EQ(fake::host.now, PeriodsToNs(33));
}

int64_t TotalPeriods(const std::vector<Sound>& sounds) {
  int64_t total = 0;
  for (const Sound& s : sounds) total += s.periods;
  return total;
}

TEST_F(MachineTest, TheEndOfLevelTune) {
  fake::host.now = kNsPerSecond;
  // Each 1/32 note is 31 sounding and 4 silent periods (frequency 0), 35 in all, chained from the
  // start time.
  PlayTune("o2 X", "L32CG");
  EXPECT_EQ(fake::host.sounds, (std::vector<Sound>{{kNsPerSecond, 262, 31},
                                                   {kNsPerSecond + PeriodsToNs(31), 0, 4},
                                                   {kNsPerSecond + PeriodsToNs(35), 392, 31},
                                                   {kNsPerSecond + PeriodsToNs(66), 0, 4}}));
  EXPECT_EQ(fake::host.now, kNsPerSecond + PeriodsToNs(70) - kPeriod);
  // The octave and length stay set after the tune ends.
  EXPECT_EQ(M.musicOctave, 2);
  EXPECT_EQ(M.musicLength, 32);
  // Played four times in a row, each waits for the one before.
  for (int i = 0; i < 3; ++i) PlayTune("o2 X", "L32CG");
  EXPECT_EQ(fake::host.sounds.size(), 16u);
  // Four tunes chain 4 × 70 periods, and the last again returns one period early.
  EXPECT_EQ(fake::host.now, kNsPerSecond + PeriodsToNs(280) - kPeriod);
}

TEST_F(MachineTest, TheTopFiveTune) {
  PlayTune("o2 X", "L8CDEFGABC");
  std::vector<int> notes;
  for (size_t i = 0; i < fake::host.sounds.size(); i += 2) {
    const int64_t note = static_cast<int64_t>(i / 2);
    notes.push_back(fake::host.sounds[i].frequency);
    EXPECT_EQ(fake::host.sounds[i].periods, 130);
    // The silent part of note n starts 148n + 130 periods from time 0: each eighth note is 130
    // sounding periods plus 18 silent ones.
    EXPECT_EQ(fake::host.sounds[i + 1], (Sound{PeriodsToNs(148 * note + 130), 0, 18}));
  }
  EXPECT_EQ(notes, (std::vector<int>{262, 294, 330, 349, 392, 440, 494, 262}));
  EXPECT_EQ(TotalPeriods(fake::host.sounds), 8 * 148);
  // 1184 periods × 1.716 ms ≈ 2.03 s.
  EXPECT_NEAR(static_cast<double>(fake::host.now) / kNsPerSecond, 2.03, 0.01);
}

TEST_F(MachineTest, MusicLanguage) {
  struct Case {
    const char* music;
    std::vector<Sound> parts;  // start not compared
  };
  // A dot adds half the length and a second dot adds half of that again (200, 300, 350). The signs
  // # and + raise a note and - lowers it, so B+ at octave 2 is 523 and C- is 247.
  const Case cases[] = {
      {"O4 A", {{0, 1760, 262}, {0, 0, 37}}},                                 // quarter: 200 units
      {"o2 l4 c.", {{0, 262, 393}, {0, 0, 55}}},                              // dotted: 300 units
      {"O2 L4 C..", {{0, 262, 459}, {0, 0, 64}}},                             // 350 units
      {"O2 C#16 D-16", {{0, 277, 64}, {0, 0, 9}, {0, 277, 64}, {0, 0, 9}}},   // 50 units
      {"O2\tB+64 C-64", {{0, 523, 15}, {0, 0, 1}, {0, 247, 15}, {0, 0, 1}}},  // 12 units
      {"O6 L64 C", {{0, 4186, 15}, {0, 0, 1}}},
      {"O0 L1 A", {{0, 110, 1050}, {0, 0, 150}}},
  };
  for (const Case& c : cases) {
    fake::Reset();
    PlayTune(c.music);
    ASSERT_EQ(fake::host.sounds.size(), c.parts.size()) << c.music;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(fake::host.sounds[i].frequency, c.parts[i].frequency) << c.music << " " << i;
      EXPECT_EQ(fake::host.sounds[i].periods, c.parts[i].periods) << c.music << " " << i;
    }
  }
}

TEST_F(MachineTest, MusicSettingsLastFromOneTuneToTheNext) {
  // Settings alone play nothing; octave 3 and length 16 then apply to A.
  PlayTune("O3 L16");
  EXPECT_TRUE(fake::host.sounds.empty());
  PlayTune("A");
  ASSERT_EQ(fake::host.sounds.size(), 2u);
  EXPECT_EQ(fake::host.sounds[0].frequency, 880);
  EXPECT_EQ(fake::host.sounds[0].periods, 64);  // 50 units: 43 sounding
}

TEST_F(MachineTest, BadMusicStopsTheProgramBeforeAnythingSounds) {
  // Each string is refused before any part reaches the host, e.g. octave 7, lengths 0 or 65, and O
  // without a number.
  for (const char* music : {"Z", "O7", "L0", "L65", "C65", "C0", "O", "T120 C", "MB C", "X"}) {
    fake::Reset();
    EXPECT_THROW(PlayTune(music, music[0] == 'X' ? "X" : ""), ProgramEnd) << music;
    EXPECT_TRUE(fake::host.sounds.empty()) << music;
  }
  fake::Reset();
  // Even the valid notes ahead of the bad Q do not sound.
  EXPECT_THROW(PlayTune("CDE Q"), ProgramEnd);
  EXPECT_TRUE(fake::host.sounds.empty());
}

}  // namespace
