// A sitting written down as it happens: a script for the runner that gives
// the time of day at machine time 0, the score file the sitting began with,
// every input at the machine time the machine took it, and, before each
// input, the CRC-32 of the screen when it changed. Replayed by tarven-run, it
// checks itself screen by screen.
//
// The host starts it; the machine's input procedures (PushKey, MoveMouseTo,
// PressMouseButton) report every input they take while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace recording {

// CRC-32 as zlib and PNG compute it (reflected, polynomial 0xEDB88320).
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
// Exactly the bytes a screen dump holds: in graphics mode the 64,000 pixels
// then the 768 palette bytes, in text mode the 4,000 bytes of the cells.
std::string ScreenBytes();
uint32_t ScreenCrc();
// "0a1b2c3d"
std::string CrcText(uint32_t crc);

// Where finished lines go as they are written (the window appends them to
// its file and flushes); may be null, the text is kept either way.
using LineSink = void (*)(std::string_view line);

// Starts writing down a sitting that begins now, at machine time 0.
// `timeOfDayAtStartNs` must be a whole number of hundredths of a second (the
// host rounds its clock to it); `scoreFile` holds the score file's bytes, or
// is null when the folder has none.
void Start(int64_t timeOfDayAtStartNs, const std::string* scoreFile, LineSink sink);
// Start for a sitting in the current folder: the machine's time of day at
// machine time 0, and the file `scoreFileName` as the folder holds it now.
void StartHere(const char* scoreFileName, LineSink sink);
bool Active();

// The recording as a file (--record FILE in the window and the runner): its
// lines written and flushed one by one, so a crash leaves it readable up to
// the crash. OpenFile is false with the reason; FileSink is the LineSink.
bool OpenFile(const std::string& path, std::string& error);
void FileSink(std::string_view line);
void CloseFile();
// The sitting is over: a closing comment, after a last check of the screen
// at the current machine time unless the program ended by itself (the window
// was closed, say).
void Finish(std::string_view why, bool programEnded);
// Stops recording and forgets the text.
void Stop();
// Everything written down so far.
const std::string& Text();

// Reported by the machine's input procedures, at the current machine time.
void Keystroke(uint8_t ascii, uint8_t scan);
void Pointer(int x, int y);  // mouse units, after the driver's limits
void Press(int button);      // 0 left, 1 right
// Any other command of the runner (a dump, say), at the current machine time.
void Command(std::string_view line);
// The host was entered to let time pass. Lines at one machine time on both
// sides of it are kept apart by a `wait 0.000ms`: the runner gives the
// program its turn there (the runner's own idle can end without time
// passing; a window's clock always moves on).
void Yielded();

}  // namespace recording
