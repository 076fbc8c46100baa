// Keyboard buffer, mouse driver and tick waits, in virtual time.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "fake_host.h"
#include "machine/machine.h"

namespace {

using fake::kMs;
using fake::MachineTest;

struct Polled {
  int ascii = -1, scan = -1, left = -1, right = -1;
  bool operator==(const Polled&) const = default;
};

Polled Poll(int mouseOn) {
  Polled p;
  PollInput(mouseOn, p.ascii, p.scan, p.left, p.right);
  return p;
}

Polled Wait(int mouseOn) {
  Polled p;
  WaitInput(mouseOn, p.ascii, p.scan, p.left, p.right);
  return p;
}

std::ostream& operator<<(std::ostream& os, const Polled& p) {
  return os << p.ascii << "/" << p.scan << " L" << p.left << " R" << p.right;
}

TEST_F(MachineTest, PollInputWithNothingGivesZeros) {
  EXPECT_EQ(Poll(0), (Polled{0, 0, 0, 0}));
  EXPECT_EQ(Poll(1), (Polled{0, 0, 0, 0}));
  EXPECT_EQ(fake::host.now, 2 * kMs);  // each poll lets a little time pass
}

TEST_F(MachineTest, AKeyTypedDuringWaitTicksComesFromTheNextPoll) {
  fake::KeyAt(20 * kMs, 'q', 16);
  WaitTicks(2);
  EXPECT_EQ(Poll(0), (Polled{'q', 16, 0, 0}));
  EXPECT_EQ(Poll(0), (Polled{0, 0, 0, 0}));
}

TEST_F(MachineTest, PressCountsAreReadAndRestartedOnlyWithTheMouseOn) {
  PressMouseButton(0);
  PressMouseButton(0);
  PressMouseButton(1);
  EXPECT_EQ(Poll(0), (Polled{0, 0, 0, 0}));  // not read: they still count
  EXPECT_EQ(Poll(1), (Polled{0, 0, 2, 1}));
  EXPECT_EQ(Poll(1), (Polled{0, 0, 0, 0}));
}

TEST_F(MachineTest, WaitInputTakesTheKeyboardFirst) {
  PressMouseButton(0);
  PushKey(13, 28);
  EXPECT_EQ(Wait(1), (Polled{13, 28, 0, 0}));
  EXPECT_EQ(Wait(1), (Polled{0, 0, 1, 0}));
}

TEST_F(MachineTest, WaitInputWaitsForAPressOrAKey) {
  fake::PressAt(300 * kMs, 1);
  EXPECT_EQ(Wait(1), (Polled{0, 0, 0, 1}));
  EXPECT_EQ(fake::host.now, 300 * kMs);
  // With the mouse off, presses are left for later and only a key ends the wait.
  fake::PressAt(400 * kMs, 0);
  fake::KeyAt(500 * kMs, ' ', 57);
  EXPECT_EQ(Wait(0), (Polled{' ', 57, 0, 0}));
  EXPECT_EQ(fake::host.now, 500 * kMs);
  EXPECT_EQ(M.leftPresses, 1);
}

TEST_F(MachineTest, WaitKeyInUpperCasesAndSkipsKeysOutsideTheSet) {
  struct Case {
    const char* allowed;
    std::vector<Keystroke> typed;
    const char* result;
    size_t left;  // keystrokes still in the buffer
  };
  const Case cases[] = {
      {"YynN", {{'x', 45}, {'y', 21}}, "Y", 0},
      {"YynN", {{0, 72}, {'n', 49}, {'y', 21}}, "N", 1},
      {"", {{0, 59}, {'a', 30}, {'b', 48}}, "A", 1},
      {"", {{'7', 8}}, "7", 0},
      {"yn", {{'y', 21}, {'Y', 21}}, "", 0},  // lower case in the set never matches
  };
  for (const Case& c : cases) {
    fake::Reset();
    int64_t at = 10 * kMs;
    for (const Keystroke& k : c.typed) fake::KeyAt(at += 10 * kMs, k.ascii, k.scan);
    if (*c.result == '\0') {
      // Every key is refused, so the wait goes on past the last one.
      bool stuck = false;
      EXPECT_NONFATAL_FAILURE(
          {
            try {
              WaitKeyIn(c.allowed);
            } catch (const fake::NoInputScheduled&) {
              stuck = true;
            }
          },
          "none is scheduled");
      EXPECT_TRUE(stuck);
    } else {
      EXPECT_EQ(WaitKeyIn(c.allowed), c.result) << c.allowed;
    }
    EXPECT_EQ(fake::host.scheduled.size() + M.keys.size(), c.left) << c.allowed;
  }
}

TEST_F(MachineTest, ReadKeyWaitsForAnyKey) {
  fake::KeyAt(2 * kNsPerSecond, 0, 80);
  EXPECT_EQ(ReadKey(), std::string(1, '\0'));
  EXPECT_EQ(fake::host.now, 2 * kNsPerSecond);
  PushKey('k', 37);
  FlushKeys();
  EXPECT_TRUE(M.keys.empty());
}

TEST_F(MachineTest, TheKeyboardBufferHoldsFifteenKeystrokes) {
  for (int i = 0; i < 17; ++i) PushKey(static_cast<uint8_t>('a' + i), 0);
  EXPECT_EQ(M.keys.size(), 15u);
  EXPECT_EQ(M.keys.back().ascii, 'a' + 14);
  EXPECT_EQ(fake::host.beeps, 2);
}

TEST_F(MachineTest, WaitTicksLastsBetweenNMinusOneAndNTicks) {
  struct Case {
    int64_t start;  // ns
    unsigned n;
    int64_t endTick;  // the tick the wait ends in
  };
  const int64_t midTick = TickStartNs(5) + 20 * kMs;
  const Case cases[] = {
      {0, 0, 0},       {0, 1, 1},       {TickStartNs(5), 1, 6},
      {midTick, 1, 6}, {midTick, 3, 8}, {TickStartNs(6) - 1, 1, 6},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::host.now = c.start;
    WaitTicks(c.n);
    EXPECT_EQ(fake::host.now, c.n == 0 ? c.start : TickStartNs(c.endTick)) << c.start << " " << c.n;
  }
  // WaitSeconds counts 18 ticks to the second.
  fake::Reset();
  fake::host.now = midTick;
  WaitSeconds(2);
  EXPECT_EQ(fake::host.now, TickStartNs(5 + 36));
  WaitSeconds(0);
  EXPECT_EQ(fake::host.now, TickStartNs(5 + 36));
}

TEST_F(MachineTest, WaitTicksCountsAJumpOverSeveralTicksAsOneChange) {
  fake::host.lateBy = TickStartNs(3);  // each wait overshoots by three ticks
  WaitTicks(2);
  EXPECT_EQ(TickCountAt(fake::host.now), 8);  // changes seen at ticks 4 and 8
}

TEST_F(MachineTest, TickCounterRuns18Point2TimesASecond) {
  EXPECT_EQ(TickCountAt(0), 0);
  EXPECT_EQ(TickCountAt(kNsPerSecond), 18);
  EXPECT_EQ(TickCountAt(10 * kNsPerSecond), 182);
  EXPECT_EQ(TickCountAt(3600 * kNsPerSecond), 65543);  // 1193180 x 3600 / 65536
  for (int64_t t : {1, 2, 17, 18, 19, 65543}) {
    EXPECT_EQ(TickCountAt(TickStartNs(t)), t);
    EXPECT_EQ(TickCountAt(TickStartNs(t) - 1), t - 1);
  }
}

TEST_F(MachineTest, MouseShowStopsAtZero) {
  struct Case {
    const char* calls;  // s = show, h = hide
    int visibility;
  };
  for (const Case& c :
       {Case{"s", 0}, Case{"ssh", -1}, Case{"hs", -1}, Case{"hss", 0}, Case{"shhs", -1}}) {
    fake::Reset();
    for (const char* p = c.calls; *p; ++p) *p == 's' ? MouseShow() : MouseHide();
    EXPECT_EQ(M.pointerVisibility, c.visibility) << c.calls;
  }
}

TEST_F(MachineTest, ThePointerStaysInsideItsLimits) {
  int x = 0, y = 0;
  MouseSetPosition(200, 100);
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
  MouseSetLimits(8, 176, 608, 196);  // the selection bar: the pointer moves in
  MouseGetPosition(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 176);
  struct Case {
    int toX, toY, x, y;
  };
  for (const Case& c : {Case{700, 300, 608, 196}, Case{-5, 180, 8, 180}, Case{300, 0, 300, 176}}) {
    MouseSetPosition(c.toX, c.toY);
    MouseGetPosition(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    MoveMouseTo(c.toX, c.toY);  // the host's moves are held inside too
    EXPECT_EQ(M.mouseX, c.x);
    EXPECT_EQ(M.mouseY, c.y);
  }
}

}  // namespace

// --- The input queue: what hosts append and the one rule that takes it ------

TEST_F(MachineTest, QueuedInputIsTakenOnlyOnceItsStampHasCome) {
  QueueKey(5 * kMs, {'a', 0x1E});
  QueueMove(5 * kMs, 100, 50);
  QueuePress(7 * kMs, 0);
  QueueKey(9 * kMs, {'b', 0x30});
  fake::host.now = 6 * kMs;
  TakeDueInput();
  EXPECT_EQ(M.keys.size(), 1u);
  EXPECT_EQ(M.mouseX, 100);
  EXPECT_EQ(M.mouseY, 50);
  EXPECT_EQ(M.leftPresses, 0);
  ASSERT_EQ(M.input.size(), 2u);
  // A poll is one of the machine's points: it takes what is due by its end
  // (the fake host's poll lasts 1 ms).
  fake::host.now = 7 * kMs;
  EXPECT_EQ(Poll(1), (Polled{'a', 0x1E, 1, 0}));
  EXPECT_EQ(M.input.size(), 1u);  // 'b' is still to come
  fake::host.now = 9 * kMs;
  TakeDueInput();
  EXPECT_TRUE(M.input.empty());
  EXPECT_EQ(M.keys.front().ascii, 'b');
}

TEST_F(MachineTest, QueuedInputKeepsItsOrderWhenAStampGoesBackwards) {
  QueueKey(10 * kMs, {'x', 0x2D});
  QueueKey(4 * kMs, {'y', 0x15});  // a late-stamped event waits behind the one before
  EXPECT_EQ(M.input.back().at, 10 * kMs);
  fake::host.now = 5 * kMs;
  TakeDueInput();
  EXPECT_TRUE(M.keys.empty());
  fake::host.now = 10 * kMs;
  TakeDueInput();
  ASSERT_EQ(M.keys.size(), 2u);
  EXPECT_EQ(M.keys[0].ascii, 'x');
  EXPECT_EQ(M.keys[1].ascii, 'y');
}

TEST_F(MachineTest, AKeyIntoAFullBufferBeepsAtItsOwnStamp) {
  for (int i = 0; i < 16; ++i) QueueKey(3 * kMs, {static_cast<uint8_t>('a' + i), 0});
  fake::host.now = 20 * kMs;  // taken later: the beep still belongs to the key
  TakeDueInput();
  EXPECT_EQ(M.keys.size(), 15u);
  EXPECT_EQ(fake::host.beeps, 1);
  ASSERT_EQ(fake::host.beepTimes.size(), 1u);
  EXPECT_EQ(fake::host.beepTimes[0], 3 * kMs);
}

TEST_F(MachineTest, WaitTicksTakesInputAtEveryReturnOfTheHost) {
  fake::KeyAt(10 * kMs, 'k', 0x25);
  fake::PressAt(30 * kMs, 1);
  WaitTicks(1);
  EXPECT_EQ(M.keys.size(), 1u);
  EXPECT_EQ(M.rightPresses, 1);
  EXPECT_TRUE(M.input.empty());
}

TEST_F(MachineTest, MotionIsTakenFromWhereThePointerIsThenHeldInside) {
  MouseSetPosition(100, 100);
  QueueMoveBy(0, 30, -20);
  EXPECT_EQ(M.mouseX, 130);
  EXPECT_EQ(M.mouseY, 80);
  QueueMoveBy(0, 1000, 1000);  // the driver holds it at the limits
  EXPECT_EQ(M.mouseX, 639);
  EXPECT_EQ(M.mouseY, 199);
  QueueMoveBy(0, -9, -9);  // and the hand's way back moves it at once
  EXPECT_EQ(M.mouseX, 630);
  EXPECT_EQ(M.mouseY, 190);
}
