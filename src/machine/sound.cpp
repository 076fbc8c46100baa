// The PC speaker: a queue of tones and rests in machine time, single tones,
// the music language of the game's tunes, and the beep.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "host/host.h"
#include "machine/machine.h"
#include "machine/waits.h"

namespace {

constexpr int kMaxPeriods = 65535;

// Periods for a length of n units of 1/400 second.
int UnitsToPeriods(int64_t n) {
  return static_cast<int>(std::min<int64_t>(n + n / 2, kMaxPeriods));
}

void DropFinished(int64_t now) {
  while (!M.sound.empty() && M.sound.front().end <= now) M.sound.pop_front();
}

int64_t QueueEnd() {
  return M.sound.empty() ? 0 : M.sound.back().end;
}

// Waits until no more than `left` ns of the queue are still to sound.
void WaitUntilLeft(int64_t left) {
  for (;;) {
    const int64_t now = Now();
    DropFinished(now);
    const int64_t deadline = QueueEnd() - left;
    if (M.sound.empty() || now >= deadline) return;
    WaitUntil(deadline, host::WaitKind::Time);
  }
}

void Schedule(int frequency, int periods) {
  const int64_t now = Now();
  DropFinished(now);
  const int64_t start = std::max(now, QueueEnd());
  if (M.sound.empty() || start != M.chainEnd) {
    M.chainStart = start;
    M.chainPeriods = 0;
  }
  M.chainPeriods += periods;
  M.chainEnd = M.chainStart + PeriodsToNs(M.chainPeriods);
  M.sound.push_back({frequency, periods, start, M.chainEnd});
  host::Speaker({frequency == 0 ? SpeakerEvent::Kind::Rest : SpeakerEvent::Kind::Tone, start,
                 frequency, periods});
}

// --- The music language --------------------------------------------------------

struct Part {
  int frequency;  // 0 = rest
  int periods;
};

// Octave 6; lower octaves halve these.
constexpr int kOctave6[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                              5920, 6272, 6645, 7040, 7459, 7902};

class MusicParser {
 public:
  MusicParser(std::vector<Part>& parts, std::string_view referenced)
      : parts_(parts), referenced_(referenced) {}

  void Parse(std::string_view text, bool mayReference) {
    text_ = text;
    pos_ = 0;
    while (SkipBlanks()) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
      if (c == 'O') {
        M.musicOctave = Number("octave", 0, 6);
      } else if (c == 'L') {
        M.musicLength = Number("length", 1, 64);
      } else if (c >= 'A' && c <= 'G') {
        Note(c);
      } else if (c == 'X' && mayReference) {
        if (SkipBlanks() && text_[pos_] == ';') ++pos_;
        const std::string_view outer = text_;
        const size_t resume = pos_;
        Parse(referenced_, false);
        text_ = outer;
        pos_ = resume;
      } else {
        Fatal("music: \"" + std::string(1, c) + "\" is not a command of the language in \"" +
              std::string(text_) + "\"");
      }
    }
  }

 private:
  bool SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    return pos_ < text_.size();
  }

  bool DigitAhead() {
    return SkipBlanks() && std::isdigit(static_cast<unsigned char>(text_[pos_])) != 0;
  }

  int Number(const char* what, int low, int high) {
    if (!DigitAhead()) Fatal(std::string("music: ") + what + " without a number");
    long value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) != 0) {
      value = std::min(value * 10 + (text_[pos_++] - '0'), 100000L);
    }
    if (value < low || value > high) {
      Fatal(std::string("music: ") + what + " " + std::to_string(value) + " outside " +
            std::to_string(low) + ".." + std::to_string(high));
    }
    return static_cast<int>(value);
  }

  static int Frequency(int semitone, int octave) {
    // C- and B+ step into the octave below or above.
    if (semitone < 0) {
      semitone += 12;
      --octave;
    } else if (semitone > 11) {
      semitone -= 12;
      ++octave;
    }
    const int f = kOctave6[semitone];
    if (octave >= 6) return f << (octave - 6);
    const int shift = 6 - octave;
    return (f + (1 << (shift - 1))) >> shift;  // halved (6 - O) times, a half rounding up
  }

  void Note(char letter) {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int semitone = kSemitone[letter - 'A'];
    if (SkipBlanks() && (text_[pos_] == '#' || text_[pos_] == '+')) {
      ++semitone;
      ++pos_;
    } else if (SkipBlanks() && text_[pos_] == '-') {
      --semitone;
      ++pos_;
    }
    const int length = DigitAhead() ? Number("note length", 1, 64) : M.musicLength;
    int units = 96000 / (M.musicTempo * length);
    int added = units;
    while (SkipBlanks() && text_[pos_] == '.') {
      ++pos_;
      added /= 2;
      units += added;
    }
    // Normal articulation: seven eighths sound, the last eighth is silent.
    const int sounding = std::max(7 * units / 8, 1);
    const int silent = units / 8;
    parts_.push_back({Frequency(semitone, M.musicOctave), UnitsToPeriods(sounding)});
    if (silent > 0) parts_.push_back({0, UnitsToPeriods(silent)});
  }

  std::vector<Part>& parts_;
  std::string_view referenced_;
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

void Tone(int frequency, float duration) {
  if (frequency < 37 || frequency > 32767) {
    Fatal("Tone of " + std::to_string(frequency) + " Hz outside 37..32767");
  }
  if (!(duration >= 0.0f && duration < 65536.0f)) {
    Fatal("Tone of " + std::to_string(duration) + " ticks outside 0..65535");
  }
  if (duration == 0.0f) {
    M.sound.clear();
    host::Speaker({SpeakerEvent::Kind::Silence, Now(), 0, 0});
    return;
  }
  const int units = RoundHalfEven(22.0 * static_cast<double>(duration));
  if (units == 0) return;
  // The tone before it must have sounded out, all but its last period.
  WaitUntilLeft(PeriodsToNs(1));
  Schedule(frequency, UnitsToPeriods(units));
}

void PlayTune(std::string_view music, std::string_view referenced) {
  // The whole text is read before anything sounds, so a bad one plays nothing.
  std::vector<Part> parts;
  MusicParser(parts, referenced).Parse(music, true);
  for (const Part& part : parts) Schedule(part.frequency, part.periods);
  WaitUntilLeft(PeriodsToNs(1));
}

void SpeakerBeep() {
  host::Speaker({SpeakerEvent::Kind::Beep, Now(), kBeepHz, kBeepPeriods});
}

void Beep() {
  WaitUntilLeft(0);
  SpeakerBeep();
}
