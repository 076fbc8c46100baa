/*
 * Writes a sitting down as script lines while it happens, keeping them in one shared Recorder and
 * passing each line to an optional sink. Start writes the header, clock and score-file lines and
 * sets the time base. Each reported input then goes through BeforeInput, which writes the time
 * since the last input as a wait, and an expect-screen when the screen's CRC has changed, before
 * the input's own line. Finish writes a closing comment and ends recording. The CRC functions are
 * shared with the player, which compares ScreenCrc against the recorded values.
 */
#include "sitting/recording.h"

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "machine/keyboard.h"
#include "machine/machine.h"

namespace recording {
namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Builds the reflected CRC-32 lookup table, one entry per byte value.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

struct Recorder {
  bool active = false;
  LineSink sink = nullptr;
  std::string text;
  int64_t lastInputNs = 0;  // machine time of the last line that let time pass
  bool haveCrc = false;
  uint32_t lastCrc = 0;
  // Screen version and mode at the last check, so an unchanged screen is not hashed again.
  uint64_t lastVersion = 0;
  bool lastGraphics = false;
  bool yielded = false;  // the host let the program run since the last line
};
Recorder R;

void Line(std::string_view line) {
  // Any written line clears yielded, so only a yield with no line after it calls for a zero wait.
  R.yielded = false;
  R.text.append(line);
  R.text.push_back('\n');
  if (R.sink != nullptr) R.sink(line);
}

// The time since the last input as an exact `wait`: milliseconds with three
// decimals, or six when the host's clock is finer than a microsecond.
void WaitUntilNow() {
  const int64_t now = Now();
  const int64_t ns = now - R.lastInputNs;
  if (ns <= 0) {
    if (R.yielded) Line("wait 0.000ms");
    return;
  }
  // Only a line that lets time pass moves the time base.
  R.lastInputNs = now;
  char line[64];
  // For example, 1,234,000 ns is written as 'wait 1.234ms', and 1,234,567 ns as 'wait 1.234567ms'.
  if (ns % 1000 == 0) {
    std::snprintf(line, sizeof line, "wait %" PRId64 ".%03" PRId64 "ms", ns / 1'000'000,
                  ns / 1000 % 1000);
  } else {
    std::snprintf(line, sizeof line, "wait %" PRId64 ".%06" PRId64 "ms", ns / 1'000'000,
                  ns % 1'000'000);
  }
  Line(line);
}

// The screen as the game left it, when it differs from the last one checked.
void CheckScreen() {
  // The cheap test comes first: the same version and mode mean the screen has not been redrawn.
  if (R.haveCrc && M.screenVersion == R.lastVersion && M.graphicsActive == R.lastGraphics) return;
  const uint32_t crc = ScreenCrc();
  R.lastVersion = M.screenVersion;
  R.lastGraphics = M.graphicsActive;
  // A redraw to the same contents writes nothing, but its version is still remembered.
  if (R.haveCrc && crc == R.lastCrc) return;
  R.haveCrc = true;
  R.lastCrc = crc;
  Line("expect-screen " + CrcText(crc));
}

// What every input line starts with: the time up to it, the screen before it.
void BeforeInput() {
  WaitUntilNow();
  CheckScreen();
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  crc = ~crc;
  // The inversions at entry and exit let a previous result be passed in as crc to continue over
  // more data. ScreenCrc uses this for the pixels and then the palette.
  for (size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string ScreenBytes() {
  std::string bytes;
  if (M.graphicsActive) {
    bytes.assign(reinterpret_cast<const char*>(M.pixels.data()), M.pixels.size());
    bytes.append(reinterpret_cast<const char*>(M.palette.data()), M.palette.size());
  } else {
    bytes.assign(reinterpret_cast<const char*>(M.cells.data()), M.cells.size());
  }
  return bytes;
}

uint32_t ScreenCrc() {
  if (M.graphicsActive) {
    // Gives the same value as Crc32 over ScreenBytes, without building the copy.
    return Crc32(M.palette.data(), M.palette.size(), Crc32(M.pixels.data(), M.pixels.size()));
  }
  return Crc32(M.cells.data(), M.cells.size());
}

std::string CrcText(uint32_t crc) {
  char text[9];
  // Eight lowercase hex digits with leading zeros; the ninth byte holds the terminator.
  std::snprintf(text, sizeof text, "%08" PRIx32, crc);
  return text;
}

void StartHere(const char* scoreFileName, LineSink sink) {
  std::string scoreFile;
  // The recording says there is no score file unless the file exists and can be read whole.
  const bool haveScoreFile =
      FileExists(FindFile(scoreFileName)) != 0 && ReadWholeFile(scoreFileName, scoreFile);
  Start(M.timeOfDayAtStartNs, haveScoreFile ? &scoreFile : nullptr, sink);
}

namespace {
std::FILE* file = nullptr;
}  // namespace

bool OpenFile(const std::string& path, std::string& error) {
  CloseFile();
  // An empty path leaves file null, which is reported just below.
  file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write the recording to '" + path +
            "': " + (path.empty() ? "no file name" : std::strerror(errno));
    return false;
  }
  return true;
}

void FileSink(std::string_view line) {
  if (file == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  // Flushed after every line, so the file is complete up to the last line written.
  std::fflush(file);
}

void CloseFile() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
}

void Start(int64_t timeOfDayAtStartNs, const std::string* scoreFile, LineSink sink) {
  // Static, so the listener stays valid after Start returns.
  static const InputListener kHeard{Keystroke, Pointer, Press};
  ListenToInput(&kHeard);
  R = Recorder{};
  R.active = true;
  R.sink = sink;
  Line("# A sitting of Tarven Rolf. Replay it with: tarven-run FILE (or tarven --replay FILE)");
  // For example, 13:05:07.25 is 4,710,725 hundredths: /360000 gives 13, /6000%60 gives 5, /100%60
  // gives 7, and %100 gives 25.
  const int64_t hundredths = timeOfDayAtStartNs / (kNsPerSecond / 100);
  char clock[32];
  std::snprintf(clock, sizeof clock, "clock %02d:%02d:%02d.%02d",
                static_cast<int>(hundredths / 360000 % 24),
                static_cast<int>(hundredths / 6000 % 60), static_cast<int>(hundredths / 100 % 60),
                static_cast<int>(hundredths % 100));
  Line(clock);
  if (scoreFile == nullptr) {
    // The three forms tell apart no file, an empty file and the file's bytes.
    Line("score-file none");
  } else if (scoreFile->empty()) {
    Line("score-file empty");
  } else {
    std::string hex = "score-file ";
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : *scoreFile) {
      const auto byte = static_cast<unsigned char>(c);
      // Each byte becomes two lowercase hex digits, high nibble first.
      hex.push_back(kDigits[byte >> 4]);
      hex.push_back(kDigits[byte & 15]);
    }
    Line(hex);
  }
  // The first input's wait is measured from here.
  R.lastInputNs = Now();
}

bool Active() {
  return R.active;
}

void Finish(std::string_view why, bool programEnded) {
  if (!R.active) return;
  // The runner reads no further once the program has ended by itself.
  if (!programEnded) {
    WaitUntilNow();
    CheckScreen();
  }
  Line("# " + std::string(why));
  R.active = false;
}

void Stop() {
  R = Recorder{};
}

const std::string& Text() {
  return R.text;
}

void Keystroke(uint8_t ascii, uint8_t scan) {
  if (!R.active) return;
  BeforeInput();
  // By the keyboard table's name where one gives exactly this keystroke.
  const std::string name = KeystrokeName({ascii, scan});
  // When there is no name, the raw ascii/scan pair is written instead.
  Line("key " + (name.empty() ? std::to_string(ascii) + "/" + std::to_string(scan) : name));
}

void Pointer(int x, int y) {
  if (!R.active) return;
  BeforeInput();
  // Pixels when the units allow, the driver's own units for an odd x.
  Line(x % 2 == 0 ? "move " + std::to_string(x / 2) + " " + std::to_string(y)
                  : "move mouse " + std::to_string(x) + " " + std::to_string(y));
}

void Press(int button) {
  if (!R.active) return;
  BeforeInput();
  // Any button other than 0 is written as rclick.
  Line(button == 0 ? "click" : "rclick");
}

void Yielded() {
  R.yielded = true;
}

void Command(std::string_view line) {
  if (!R.active) return;
  // A runner command gets the same wait and screen check as an input, so on replay it runs at the
  // same time against the same screen.
  BeforeInput();
  Line(line);
}

}  // namespace recording
