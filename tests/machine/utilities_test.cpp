// Time texts, the clock, random numbers and the text utilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_host.h"
#include "machine/machine.h"

namespace {

using fake::kMs;
using fake::MachineTest;

int64_t At(int h, int m, int s, int hundredths) {
  return ((h * 60LL + m) * 60 + s) * kNsPerSecond + hundredths * 10 * kMs;
}

TEST_F(MachineTest, TimeOfDayRoundsToTheNearestSecond) {
  struct Case {
    int64_t clock;
    const char* text;
  };
  for (const Case& c : {Case{At(10, 15, 30, 49), "10:15:30"}, Case{At(10, 15, 30, 50), "10:15:31"},
                        Case{At(23, 59, 59, 50), "00:00:00"}, Case{At(9, 59, 59, 99), "10:00:00"},
                        Case{At(0, 0, 0, 0), "00:00:00"}}) {
    fake::Reset();
    M.timeOfDayAtStartNs = c.clock;
    EXPECT_EQ(TimeOfDay(), c.text);
  }
  // The clock runs on with machine time, across midnight.
  fake::Reset();
  M.timeOfDayAtStartNs = At(23, 59, 58, 0);
  fake::host.now = 3 * kNsPerSecond + 400 * kMs;
  EXPECT_EQ(TimeOfDay(), "00:00:01");
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(), 1.4f);
}

// A polling loop is let run up to 10 ms past each change of the time of
// day (at each half second: the text is rounded) and three times between,
// or with one look a second only past each change.
TEST_F(MachineTest, NextClockLookFollowsTheChangesOfTheTimeOfDay) {
  struct Case {
    int64_t clock;  // the time of day at machine time 0
    int64_t now;
    int64_t look;
    int looksPerSecond = 4;
  };
  const int64_t change = 500 * kMs;  // 10:00:00.50, when "10:00:00" turns "10:00:01"
  for (const Case& c : {
           Case{At(10, 0, 0, 0), 0, 10 * kMs},  // a quarter second before the change
           Case{At(10, 0, 0, 0), change - 1, change + 10 * kMs},
           Case{At(10, 0, 0, 0), change, change + 10 * kMs},
           // Woken just after a change, before the loop has read the clock.
           Case{At(10, 0, 0, 0), change + 3 * kMs, change + 10 * kMs},
           Case{At(10, 0, 0, 0), change + 10 * kMs, change + 260 * kMs},
           Case{At(10, 0, 0, 0), change + 260 * kMs, change + 510 * kMs},
           // Before midnight and after it.
           Case{At(23, 59, 59, 60), 0, 160 * kMs},
           Case{At(23, 59, 59, 40), 5 * kMs, 110 * kMs},
           // One look a second: none between, none missed just after a change.
           Case{At(10, 0, 0, 0), 0, change + 10 * kMs, 1},
           Case{At(10, 0, 0, 0), change + 3 * kMs, change + 10 * kMs, 1},
           Case{At(10, 0, 0, 0), change + 10 * kMs, change + 1010 * kMs, 1},
           Case{At(23, 59, 59, 60), 0, 910 * kMs, 1},
       }) {
    fake::Reset();
    M.timeOfDayAtStartNs = c.clock;
    EXPECT_EQ(NextClockLook(c.now, c.looksPerSecond), c.look)
        << c.clock << " " << c.now << " " << c.looksPerSecond;
  }
  fake::Reset();
  M.timeOfDayAtStartNs = At(10, 0, 0, 0);
  M.timeOfDayOffsetNs = -300 * kMs;  // the clock set back: 09:59:59.70 at 0
  // Its change at 09:59:59.50 is past; a quarter second after it is 50 ms away.
  EXPECT_EQ(NextClockLook(0), 60 * kMs);
}

TEST_F(MachineTest, SetTimeOfDayStartsTheClockFromTheWholeSecond) {
  fake::host.now = 1234 * kMs;
  M.timeOfDayAtStartNs = At(8, 0, 0, 37);
  SetTimeOfDay("10:15:30");
  EXPECT_EQ(TimeOfDay(), "10:15:30");
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(), 36930.0f);
  fake::host.now += 1500 * kMs;
  EXPECT_EQ(TimeOfDay(), "10:15:32");
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(), 36931.5f);
  SetTimeOfDay("7.5.3");  // one-digit fields and dots
  EXPECT_EQ(TimeOfDay(), "07:05:03");
  EXPECT_EQ(M.timeOfDayAtStartNs, At(8, 0, 0, 37));  // only the offset moves
}

TEST_F(MachineTest, SetTimeOfDayRefusesWhatIsNotATime) {
  for (const char* text :
       {"", "ab", "10:15", "24:00:00", "10:60:00", "10:00:60", "10:00:00x", "100:00:00"}) {
    EXPECT_THROW(SetTimeOfDay(text), ProgramEnd) << text;
  }
}

TEST_F(MachineTest, ElapsedTimeTexts) {
  struct Case {
    const char* start;
    const char* finish;
    const char* result;
  };
  for (const Case& c :
       {Case{"12:00:00", "12:01:05", "00:01:05"}, Case{"12:00:59", "12:01:00", "00:00:01"},
        Case{"10:00:00", "09:59:59", "23:59:59"}, Case{"23:59:50", "00:00:05", "00:00:15"},
        Case{"12:34:56", "12:34:56", "00:00:00"}, Case{"12:00:0", "12:00:05", "ERROR   "},
        Case{"12:00:00", "", "ERROR   "}}) {
    std::string result = "leftover text";
    ELAPSED(c.start, c.finish, result);
    EXPECT_EQ(result, c.result) << c.start << " -> " << c.finish;
  }
}

TEST_F(MachineTest, RandomFromTheStartState) {
  EXPECT_EQ(M.randomState, 0x50000u);
  EXPECT_FLOAT_EQ(Random(), 0.7055475f);
  EXPECT_EQ(M.randomState, 0xB49EC3u);
  EXPECT_EQ(Random(),
            static_cast<float>((0xB49EC3ull * 0xFD43FD + 0xC39EC3) % (1 << 24)) / (1 << 24));
  // Two runs from the same state give the same numbers.
  std::vector<float> first, second;
  M.randomState = 0x123456;
  for (int i = 0; i < 100; ++i) first.push_back(Random());
  M.randomState = 0x123456;
  for (int i = 0; i < 100; ++i) second.push_back(Random());
  EXPECT_EQ(first, second);
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](float r) { return r >= 0 && r < 1; }));
}

TEST_F(MachineTest, RandomizeSetsBits8To23AndKeepsTheLowByte) {
  struct Case {
    double seed;
    uint32_t state;  // from 0x1234AB
  };
  // Bit patterns: 3.0 0x4008'0000'..., 37.5 0x4042'C000'..., 1234.56 0x4093'4A3D'...
  for (const Case& c : {Case{3.0, 0x4008AB}, Case{37.5, (0x4042 ^ 0xC000) << 8 | 0xAB},
                        Case{1234.56, (0x4093 ^ 0x4A3D) << 8 | 0xAB}}) {
    M.randomState = 0x1234AB;
    Randomize(c.seed);
    EXPECT_EQ(M.randomState, c.state) << c.seed;
  }
}

TEST_F(MachineTest, NumbersIsAPermutationDrawnFromTheClock) {
  std::vector<int> table{7, 7, 7};
  NUMBERS(1, table);
  EXPECT_EQ(table, (std::vector<int>{0, 1}));

  M.timeOfDayAtStartNs = At(14, 3, 27, 41);
  const uint32_t state = M.randomState;
  NUMBERS(11, table);
  ASSERT_EQ(table.size(), 12u);
  std::vector<int> sorted(table.begin() + 1, table.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // The same moment gives the same order; of the generator's state only the
  // low byte carries over.
  const std::vector<int> again = table;
  M.randomState = (state & 0xFF) | 0xABCD00;
  NUMBERS(11, table);
  EXPECT_EQ(table, again);
}

TEST_F(MachineTest, StripTrimAndUpperCase) {
  struct Case {
    std::string text, stripped;
  };
  for (const Case& c : {Case{"  AB ", "AB"}, Case{" ", " "}, Case{"", ""}, Case{"\tA\r\n", "A"},
                        Case{"   ", ""}, Case{"A B", "A B"}, Case{"\xE9 ", "\xE9"}}) {
    std::string text = c.text;
    STRIP(text);
    EXPECT_EQ(text, c.stripped) << "[" << c.text << "]";
  }
  struct Trim {
    std::string text;
    int flags;
    std::string after;
    int newLength;
  };
  for (const Trim& t : {Trim{"  A", 1, "A A", 1}, Trim{"  A ", 2, "  A ", 3},
                        Trim{" AB ", 3, "ABB ", 2}, Trim{"   ", 3, "   ", 0},
                        Trim{"   ", 1, "   ", 0}, Trim{"", 3, "", 0}, Trim{" A ", 0, " A ", 3}}) {
    std::string text = t.text;
    int n = -1;
    TrimText(text, t.flags, n);
    EXPECT_EQ(text, t.after) << "[" << t.text << "] " << t.flags;
    EXPECT_EQ(n, t.newLength) << "[" << t.text << "] " << t.flags;
  }
  std::string text = "abZ1{`\xE1";
  UpperCase(text);
  EXPECT_EQ(text, "ABZ1{`\xE1");
}

TEST_F(MachineTest, NumericConventions) {
  struct Rounding {
    double x;
    int intValue, rounded;
  };
  for (const Rounding& r : {Rounding{-0.5, -1, 0}, Rounding{2.5, 2, 2}, Rounding{3.5, 3, 4},
                            Rounding{-2.5, -3, -2}, Rounding{7.0, 7, 7}, Rounding{0.49, 0, 0},
                            Rounding{-1.2, -2, -1}, Rounding{319.5, 319, 320}}) {
    EXPECT_EQ(INT(r.x), r.intValue) << r.x;
    EXPECT_EQ(RoundHalfEven(r.x), r.rounded) << r.x;
  }
  EXPECT_EQ(NumberText(5), " 5");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-5), "-5");
  EXPECT_EQ(NumberText(1250), " 1250");
  struct Value {
    const char* text;
    int value;
  };
  for (const Value& v : {Value{"07", 7}, Value{"  42x", 42}, Value{"", 0}, Value{"ab", 0},
                         Value{" -12", -12}, Value{"59", 59}}) {
    EXPECT_EQ(TextValue(v.text), v.value) << v.text;
  }
}

}  // namespace
