// Standard streams, signals, the local time and a GUI program's failures on
// Windows.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "os/process.h"
#include "os/utf16.h"

namespace os {

void MakeStandardStreamsBinary() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

void (*endNote)(int) = nullptr;

// The C library sets a handler back to the default before it calls it.
extern "C" void NoteAndStay(int signal) {
  std::signal(signal, NoteAndStay);
  if (endNote != nullptr) endNote(signal);
}

std::wstring keptErrors;  // the file standard error goes to, "" when it has a place

}  // namespace

void CatchEndSignals(void (*note)(int signal)) {
  endNote = note;
  for (int signal : {SIGINT, SIGTERM, SIGBREAK}) std::signal(signal, NoteAndStay);
}

bool LocalTime(std::time_t when, std::tm& local) {
  return localtime_s(&local, &when) == 0;
}

void KeepErrorsWithoutConsole() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE) return;
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return;
  keptErrors = std::wstring(folder, n) + L"tarven-errors-" +
               std::to_wstring(GetCurrentProcessId()) + L".txt";
  if (_wfreopen(keptErrors.c_str(), L"w+", stderr) == nullptr) keptErrors.clear();
}

void ShowKeptErrors() {
  if (keptErrors.empty()) return;
  std::fflush(stderr);
  std::string text;
  if (std::fseek(stderr, 0, SEEK_SET) == 0) {
    char chunk[4096];
    size_t got = 0;
    while (text.size() < 16384 && (got = std::fread(chunk, 1, sizeof chunk, stderr)) > 0)
      text.append(chunk, got);
  }
  std::fclose(stderr);
  DeleteFileW(keptErrors.c_str());
  keptErrors.clear();
  if (text.empty()) return;
  MessageBoxW(nullptr, Wide(text).c_str(), L"Tarven Rolf", MB_OK | MB_ICONERROR);
}

}  // namespace os
