// The emulated PC the game runs on: a VGA screen (320 x 200 in 256 colours,
// or 80 x 25 colour text), keyboard buffer, mouse driver, clock tick counter,
// time of day, PC speaker queue and the small utilities the game's rules use.
//
// The machine is plain data (`M`) plus procedures. It never talks to a window,
// an audio device or the real clock itself: every moment of waiting goes
// through host::Wait / host::Poll (host.h), and the host feeds input back in
// through the "host side" procedures at the end of this header.
//
// Misuse (a block past the screen edge, a print off the grid, a bad tone...)
// stops the program through Fatal(): a diagnostic on standard error and a
// non-zero exit status, never undefined behaviour.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/files.h"
#include "os/game_files.h"

// ---------------------------------------------------------------------------
// Program end. Every way out (the closing screen, a missing asset, a closed
// window, a fatal error) throws ProgramEnd; the entry catches it in one place.

struct ProgramEnd {
  int status;
};

constexpr int kExitMissingAsset = 1;
constexpr int kExitFatal = 70;
constexpr int kExitEscaped = 1;  // an exception escaped the game

[[noreturn]] void EndProgram(int status);
// Writes "tarven: <message>" to standard error, tells the host, ends with
// kExitFatal.
[[noreturn]] void Fatal(const std::string& message);
// Says that an exception escaped the game: "tarven: internal error: <what>"
// on standard error, and to the host; returns kExitEscaped.
int ReportEscapedError(std::string_view what);

// ---------------------------------------------------------------------------
// Time. Machine time is counted in nanoseconds from program start.

constexpr int64_t kNsPerSecond = 1'000'000'000;

// --- Facts of the PC. Every host and tool takes them from here.
// The clock tick counter: the timer's 1,193,180 Hz divided by 65,536, about
// 18.2 ticks a second.
constexpr int64_t kTickClockHz = 1'193'180;
constexpr int64_t kTickDivisor = 65'536;
// One tick, rounded down to the nanosecond (about 54.9 ms): how often a host
// looks at the screen. Machine time itself uses TickCountAt, which is exact.
constexpr int64_t kTickNs = kTickDivisor * kNsPerSecond / kTickClockHz;
// A poll that does not wait lets this much machine time pass, in every host:
// a sitting's inputs land on the same polls wherever it is replayed.
constexpr int64_t kPollStepNs = 1'000'000;
// The sound queue counts in periods of 2048 / 1,193,182 s (about 1.716 ms).
constexpr int64_t kSoundClockHz = 1'193'182;
constexpr int kSoundDivisorPerPeriod = 2048;
// The console beep: 800 Hz for 117 sound periods (about 0.2 s), through the
// speaker like any tone.
constexpr int kBeepHz = 800;
constexpr int kBeepPeriods = 117;
// Blinking text: VGA blinks at 70 frames a second, 16 frames on and 16 off.
constexpr int64_t kBlinkCycleNs = 32 * kNsPerSecond / 70;
// Mouse units: x 0..639 across the 320 pixels (two a pixel), y 0..199.
constexpr int kMouseUnitsX = 640;
constexpr int kMouseUnitsY = 200;

int64_t TickCountAt(int64_t ns);
int64_t TickStartNs(int64_t tick);  // first nanosecond of the given tick
int64_t Now();                      // host::Now()
// Whether blinking text shows its characters at machine time `ns`.
bool TextBlinkOn(int64_t ns);
// The first moment after `ns` at which TextBlinkOn turns.
int64_t NextTextBlinkTurn(int64_t ns);

// ---------------------------------------------------------------------------
// Screens and palette.

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kTextRows = 25;
constexpr int kTextColumns = 80;
constexpr int kGraphicsColumns = 40;

// A block of w x h pixels in its stored form: a 16-bit word w*8, a 16-bit
// word h, then the pixels row by row. `bytes.size()` is the room the buffer
// has; GrabBlock refuses a block that does not fit.
struct SpriteBuffer {
  std::vector<uint8_t> bytes;
  static SpriteBuffer WithRoom(size_t room) { return SpriteBuffer{std::vector<uint8_t>(room, 0)}; }
  int Width() const;   // 0 when empty
  int Height() const;  // 0 when empty
};
// Room a buffer needs for a w x h block: 4 + w*h bytes.
constexpr size_t BlockRoom(int w, int h) {
  return 4 + static_cast<size_t>(w) * h;
}

void SetGraphicsMode();
void SetTextMode();
void LoadPalette(const uint8_t* table768);
// Loads an asset file (7-byte header, then N data bytes) onto the screen:
// data byte k becomes pixel (k mod 320, k div 320).
void LoadScreenImage(const std::string& fileName);
// The same file layout into a byte table with `room` bytes.
void LoadScreenImage(const std::string& fileName, uint8_t* table, size_t room);
void GrabBlock(int x1, int y1, int x2, int y2, SpriteBuffer& buffer);
void PutBlock(int x, int y, const SpriteBuffer& buffer);
void FloodFill(int x, int y, int paint, int border);
int ReadPixel(int x, int y);  // -1 off the screen
void FillBox(int x1, int y1, int x2, int y2, int colour);
void ClearScreen();
// Prints from (row, col). lineEnd: the cursor goes to column 1 of the next
// row; otherwise it stays right behind the last character.
void PrintAt(int row, int col, std::string_view text, bool lineEnd = true);
// Prints at the text cursor.
void Print(std::string_view text, bool lineEnd = true);
void SetTextColour(int foreground, int background);

// Direct text output into the text screen's memory: eight pages 4,096 bytes
// apart, cells at a fixed stride of 80, so a text or box reaching past column
// 80 goes on in the next row. Page 0 is the one shown.
constexpr int kTextPages = 8;
constexpr int kTextPageBytes = 4096;
int TextAttr(int foreground, int background);
void PutText(std::string_view text, int row, int col, int page, int fast);
void PutTextAttr(std::string_view text, int row, int col, int attribute, int page, int fast);
void FillTextBox(int top, int left, int bottom, int right, int attribute, int page, int fast);
// The blinking hardware cursor of the text screen (framed windows turn it off).
void SetCursorVisible(bool visible);

// ---------------------------------------------------------------------------
// Keyboard, mouse, ticks, beep and file probe.

void FlushKeys();
std::string ReadKey();
std::string WaitKeyIn(std::string_view allowed);
void PollInput(int mouseOn, int& ascii, int& scan, int& leftPresses, int& rightPresses);
void WaitInput(int mouseOn, int& ascii, int& scan, int& leftPresses, int& rightPresses);
void WaitTicks(unsigned n);
void WaitSeconds(unsigned n);
void MouseShow();
void MouseHide();
void MouseGetPosition(int& x, int& y);
void MouseSetPosition(int x, int y);
void MouseSetLimits(int minX, int minY, int maxX, int maxY);
int FileExists(std::string_view name);  // -1 present, 0 not
void Beep();

// Files of the current directory. The game names them in upper case, as on
// DOS; on a case-sensitive file system an existing file of the same name in
// another case is found too. Returns the path to use.
std::string FindFile(std::string_view dosName);
// Why FileExists says no: "" when the file can be read, else the reason
// ("No such file or directory", "Permission denied", "not a regular file").
std::string FileProblem(std::string_view name);
// Where the asset files were looked for, for a message: the current
// folder, and an installed game's data folder when the current folder does
// not hold the three files.
std::string AssetFoldersLookedIn();

using os::FileRead;  // Read, Missing, Refused
// Reads a regular file of at most `limit` bytes. It never blocks and never
// reads without bound: a FIFO, a device or a folder in the file's place is
// refused, as are a file that cannot be opened and one larger than `limit`.
// `reason` says why when the file is missing or refused.
FileRead ReadFileAtMost(std::string_view dosName, size_t limit, std::string& contents,
                        std::string& reason);
// Reads the file and replaces it with what `change` makes of its contents,
// all under a lock every copy of the game takes, so two games writing at once
// both keep what they add. `change` gets the old contents (missing = true and
// empty when there is no file) and returns false to leave the file as it is.
// A file that would be refused by ReadFileAtMost is never written over.
//
// The new contents reach the disk before they take the old file's place, so a
// crash leaves the old contents or the new ones; how each system does it is
// in os/files_*.cpp. False (with the file's path and the reason in `error`)
// when it cannot be done.
bool RewriteFile(std::string_view dosName, size_t limit,
                 const std::function<bool(bool missing, std::string& contents)>& change,
                 std::string& error);
// The same for files that are simply read or replaced whole (the runner's
// set-up, recordings), within a bound far beyond any file the game has.
constexpr size_t kWholeFileLimit = 1 << 20;
bool ReadWholeFile(std::string_view dosName, std::string& contents);
bool WriteWholeFile(std::string_view dosName, std::string_view contents, std::string& error);

// ---------------------------------------------------------------------------
// Sound: the speaker queue.

// frequency 37..32767 Hz; duration in clock ticks, 0 <= duration < 65536.
void Tone(int frequency, float duration);
// Plays a text of the music language; "X" in it plays `referenced`.
void PlayTune(std::string_view music, std::string_view referenced = {});

int64_t PeriodsToNs(int64_t periods);  // sound periods, exact in ns (rounded down)

// ---------------------------------------------------------------------------
// Strings, time and random numbers.

std::string TimeOfDay();  // "hh:mm:ss", rounded to the second
// The first machine time after `now` at which TimeOfDay gives another text.
int64_t NextTimeOfDayChange(int64_t now);
// The next machine time after `now` up to which a host may run a polling
// loop (the play loop reads the clock every few passes) before letting it
// read the clock again: a little after each change of the time of day and,
// with `looksPerSecond` above 1, evenly between (with 4, the clock it shows
// is never more than a quarter second old); each second is seen on time.
// Whatever the looks, a recorded sitting replays the same: it holds the
// machine time of every poll and input, not when the host slept.
int64_t NextClockLook(int64_t now, int looksPerSecond = 4);
void SetTimeOfDay(std::string_view time);  // keeps an offset; never the host clock
float SecondsSinceMidnight();
float Random();
void Randomize(double seed);
void ELAPSED(const std::string& start, const std::string& finish, std::string& result);
// Fills table(1..n) with the game's permutation of 1..n (table.size() = n+1).
void NUMBERS(int n, std::vector<int>& table);
void STRIP(std::string& text);
void UpperCase(std::string& text);
void TrimText(std::string& text, int flags, int& newLength);

int INT(double x);                     // largest integer not above x
int RoundHalfEven(double x);           // nearest integer, halves to even
std::string NumberText(int n);         // " 5", "-5"
int TextValue(std::string_view text);  // "07" -> 7; no number -> 0

// ---------------------------------------------------------------------------
// The machine's state, plain data. Hosts read it to show the screen and feed
// it through the procedures below; the game only uses the procedures above.

struct Keystroke {
  uint8_t ascii;
  uint8_t scan;
};

// What the speaker is told, in the order the machine decides it: a tone or
// rest sounding from `start` for `periods` sound periods, the beep (a tone
// of its own, logged apart; it never holds up the tone queue), or the
// speaker silenced at `start` with everything not yet begun dropped.
struct SpeakerEvent {
  enum class Kind : uint8_t { Tone, Rest, Beep, Silence };
  Kind kind = Kind::Tone;
  int64_t start = 0;  // ns
  int frequency = 0;  // Hz; 0 for a rest and for silence
  int periods = 0;
  bool operator==(const SpeakerEvent&) const = default;
};

// Input as a host saw it, stamped with the machine time it happened at.
struct InputEvent {
  enum class Kind : uint8_t { Key, Move, MoveBy, Press };
  Kind kind = Kind::Key;
  int64_t at = 0;
  // Key: ASCII code; Move: x in mouse units; MoveBy: motion in x; Press:
  // button (0 left, 1 right).
  int a = 0;
  int b = 0;  // Key: scan code; Move: y in mouse units; MoveBy: motion in y
  bool operator==(const InputEvent&) const = default;
};

struct SoundSegment {
  int frequency;  // 0 = rest
  int periods;
  int64_t start;  // ns
  int64_t end;    // ns
};

struct Machine {
  bool graphicsActive = false;  // the program starts on the text screen
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  std::array<uint8_t, 768> palette{};
  std::array<uint8_t, kTextRows * kTextColumns * 2> cells{};  // char, attribute
  // The text memory behind the shown cells: page 0's spare bytes, pages 1..7.
  std::array<uint8_t, kTextPages * kTextPageBytes - kTextRows * kTextColumns * 2> textBehind{};
  int cursorRow = 1;
  int cursorColumn = 1;
  int textColour = 7;
  bool cursorVisible = true;
  uint64_t screenVersion = 0;  // bumped by every change a player could see

  std::deque<Keystroke> keys;
  // What a wait for input takes, for hosts that offer keys on their screen:
  // empty when not waiting for input, "*" any key, "#" keystrokes the
  // program reads one by one, else the letters a question accepts.
  std::string awaitedKeys;
  std::deque<InputEvent> input;  // queued by the host, not yet taken (TakeDueInput)

  int mouseX = 320, mouseY = 100;  // mouse units, x 0..639, y 0..199
  int mouseMinX = 0, mouseMinY = 0, mouseMaxX = 639, mouseMaxY = 199;
  int pointerVisibility = -1;
  int leftPresses = 0, rightPresses = 0;

  int64_t timeOfDayAtStartNs = 12LL * 3600 * kNsPerSecond;  // set by the host
  int64_t timeOfDayOffsetNs = 0;                            // SetTimeOfDay

  std::deque<SoundSegment> sound;  // queued and sounding segments
  // Segments queued back to back are timed from the start of their chain in
  // whole periods, so a long tune does not drift by rounding each segment.
  int64_t chainStart = 0;
  int64_t chainPeriods = 0;
  int64_t chainEnd = -1;

  uint32_t randomState = 0x50000;

  // Music settings, kept from one tune to the next.
  int musicTempo = 120, musicLength = 4, musicOctave = 4;
};

extern Machine M;

// --- Host side: the one input queue.
//
// Hosts append every key, pointer move and button press to M.input, stamped
// with the machine time it happened at (never earlier than the event queued
// before it: a stamp is raised to its predecessor's). Input is taken by one
// rule, the same in every host: TakeDueInput takes every queued event whose
// stamp is at or before Now(), oldest first, and stops at the first one
// still to come; a keystroke into a full buffer is dropped with a beep
// stamped at the key's own time. It runs whenever an event is queued and
// right after each host::Wait and host::Poll returns, so an event is taken
// the moment its stamp has come (a live host stamps with Now(): at once; a
// replay may queue ahead), and at each wait and poll point the game sees
// exactly the input stamped up to that moment. Nothing else changes the
// keyboard buffer, the pointer or the press counts, so the events and their
// stamps, with the times the waits and polls returned, decide everything the
// game sees.
void QueueKey(int64_t at, Keystroke key);
void QueueMove(int64_t at, int x, int y);      // mouse units; held inside the limits when taken
void QueueMoveBy(int64_t at, int dx, int dy);  // motion in mouse units, from where the pointer is
void QueuePress(int64_t at, int button);       // 0 left, 1 right
void TakeDueInput();

// What taking an event does; the machine's own tests call them directly.
void PushKey(uint8_t ascii, uint8_t scan);  // a full buffer beeps and drops it
void MoveMouseTo(int x, int y);             // mouse units, held inside the limits
void PressMouseButton(int button);          // 0 left, 1 right
void ResetMachine();                        // back to the power-on state

// Whoever writes a sitting down hears of every input the machine takes, as it
// takes it (the pointer after the driver's limits, in mouse units). Null
// members are skipped; null stops listening.
struct InputListener {
  void (*keystroke)(uint8_t ascii, uint8_t scan) = nullptr;
  void (*pointer)(int x, int y) = nullptr;
  void (*press)(int button) = nullptr;
};
void ListenToInput(const InputListener* listener);
// A byte of the text memory: page p's cell n is at p * 4096 + 2n (its
// attribute one byte further). The offset must lie in the eight pages.
uint8_t& TextMemory(int offset);
