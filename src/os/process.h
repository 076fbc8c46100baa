// What a program asks of its system besides files: its standard streams,
// the signals that ask it to end, the local time of day, and where its
// failures are shown. One file per system (process_posix.cpp,
// process_win32.cpp).
#pragma once

#include <ctime>

namespace os {

// Standard input and output carry bytes as they are: no CR LF for LF on
// Windows, so logs are the same bytes on every system.
void MakeStandardStreamsBinary();

// `note` is called, as a signal handler, when the program is asked to end
// (SIGTERM, SIGINT and SIGHUP; on Windows SIGINT, SIGTERM and SIGBREAK). It
// may only note the signal.
void CatchEndSignals(void (*note)(int signal));

// The local time of day of `when`. False when the system cannot tell.
bool LocalTime(std::time_t when, std::tm& local);

// A program with no console to write to (the window game started from the
// Windows desktop) keeps what it writes to standard error (a failure, a
// score file that could not be saved), and shows it in a message box when
// it ends. Nothing on a system where standard error always goes somewhere.
void KeepErrorsWithoutConsole();
void ShowKeptErrors();

}  // namespace os
