// The time of day, the level clock's time texts, and the random numbers.
#include <cstring>
#include <string>

#include "machine/machine.h"

namespace {

constexpr int64_t kNsPerDay = 24LL * 3600 * kNsPerSecond;
constexpr int64_t kNsPerHundredth = kNsPerSecond / 100;

// Nanoseconds since midnight at machine time `now`.
int64_t ClockNsAt(int64_t now) {
  const int64_t t = (M.timeOfDayAtStartNs + now + M.timeOfDayOffsetNs) % kNsPerDay;
  return t < 0 ? t + kNsPerDay : t;
}

// Nanoseconds since midnight, as the clock reads now.
int64_t ClockNs() {
  return ClockNsAt(Now());
}

void PutTwoDigits(std::string& text, size_t at, int value) {
  text[at] = static_cast<char>('0' + value / 10);
  text[at + 1] = static_cast<char>('0' + value % 10);
}

// One or two digits of a time text; false when there are none.
bool ReadField(std::string_view text, size_t& pos, int& value) {
  size_t digits = 0;
  value = 0;
  while (pos < text.size() && digits < 2 && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
    ++digits;
  }
  return digits > 0;
}

}  // namespace

std::string TimeOfDay() {
  const int64_t hundredths = ClockNs() / kNsPerHundredth;
  int64_t seconds = hundredths / 100;
  if (hundredths % 100 >= 50)
    seconds = (seconds + 1) % (24 * 3600);  // rounds 23:59:59.50 to 00:00:00
  std::string text = "00:00:00";
  PutTwoDigits(text, 0, static_cast<int>(seconds / 3600));
  PutTwoDigits(text, 3, static_cast<int>(seconds / 60 % 60));
  PutTwoDigits(text, 6, static_cast<int>(seconds % 60));
  return text;
}

int64_t NextTimeOfDayChange(int64_t now) {
  // TimeOfDay rounds to the nearest second: its text changes at each half.
  const int64_t intoSecond = (ClockNsAt(now) + kNsPerSecond / 2) % kNsPerSecond;
  return now + (kNsPerSecond - intoSecond);
}

int64_t NextClockLook(int64_t now, int looksPerSecond) {
  const int64_t kStep = kNsPerSecond / looksPerSecond;
  // Each look is this long after its moment, so the passes run up to it
  // have read the time (the play loop reads it every sixth pass).
  constexpr int64_t kMargin = 10'000'000;
  // The first moment (a change of the time of day, or a whole number of
  // quarter seconds before one) whose look is still to come.
  const int64_t change = NextTimeOfDayChange(now);
  const int64_t since = now - kMargin;
  return change - (change - since - 1) / kStep * kStep + kMargin;
}

void SetTimeOfDay(std::string_view time) {
  int h = 0, m = 0, s = 0;
  size_t pos = 0;
  const auto separator = [&] {
    if (pos < time.size() && (time[pos] == ':' || time[pos] == '.')) {
      ++pos;
      return true;
    }
    return false;
  };
  if (!ReadField(time, pos, h) || !separator() || !ReadField(time, pos, m) || !separator() ||
      !ReadField(time, pos, s) || pos != time.size() || h > 23 || m > 59 || s > 59) {
    Fatal("SetTimeOfDay: \"" + std::string(time) + "\" is not a time");
  }
  // The clock is kept as an offset; the host's own clock is never set.
  const int64_t wanted = ((h * 60LL + m) * 60 + s) * kNsPerSecond;
  M.timeOfDayOffsetNs = (wanted - (M.timeOfDayAtStartNs + Now())) % kNsPerDay;
}

float SecondsSinceMidnight() {
  const int64_t hundredths = ClockNs() / kNsPerHundredth;
  return static_cast<float>(static_cast<double>(hundredths / 100) +
                            static_cast<double>(hundredths % 100) / 100.0);
}

float Random() {
  M.randomState = static_cast<uint32_t>(
      (static_cast<uint64_t>(M.randomState) * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
  return static_cast<float>(M.randomState) / 16777216.0f;
}

void Randomize(double seed) {
  uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  const uint32_t w3 = static_cast<uint32_t>(bits >> 48) & 0xFFFF;
  const uint32_t w2 = static_cast<uint32_t>(bits >> 32) & 0xFFFF;
  M.randomState = (M.randomState & 0xFF) | ((w3 ^ w2) << 8);
}

void ELAPSED(const std::string& start, const std::string& finish, std::string& result) {
  result = "        ";
  if (start.size() < 8 || finish.size() < 8) {
    result.replace(0, 5, "ERROR");
    return;
  }
  // Digits are not checked: each field is 10 x first + second, as the game's texts are.
  const auto field = [](const std::string& t, size_t at) {
    return 10 * (t[at] - '0') + (t[at + 1] - '0');
  };
  int ds = field(finish, 6) - field(start, 6);
  int dm = field(finish, 3) - field(start, 3);
  int dh = field(finish, 0) - field(start, 0);
  if (ds < 0) {
    ds += 60;
    --dm;
  }
  if (dm < 0) {
    dm += 60;
    --dh;
  }
  if (dh < 0) dh += 24;  // a finish earlier in the day counts across midnight
  PutTwoDigits(result, 0, dh);
  result[2] = ':';
  PutTwoDigits(result, 3, dm);
  result[5] = ':';
  PutTwoDigits(result, 6, ds);
}

void NUMBERS(int n, std::vector<int>& table) {
  table.assign(static_cast<size_t>(std::max(n, 0)) + 1, 0);
  for (int i = 1; i <= n; ++i) table[static_cast<size_t>(i)] = i;
  Randomize(static_cast<double>(SecondsSinceMidnight()));
  for (int i = 1; i <= n; ++i) {
    // n x Random in single precision stays below n; the bound only guards the table.
    const int j = std::min(INT(static_cast<double>(static_cast<float>(n) * Random())) + 1, n);
    std::swap(table[static_cast<size_t>(i)], table[static_cast<size_t>(j)]);
  }
}
