// Temporary folders on Windows: %TEMP%\PREFIX-PID-XXXXXX, and a process
// known gone when it has ended or no longer exists.
#include <windows.h>

#include <random>

#include "os/temp_folders.h"

namespace fs = std::filesystem;

namespace os_temp {

unsigned long ThisProcess() {
  return GetCurrentProcessId();
}

bool ProcessEnded(unsigned long pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// The user's temporary folder is the user's own.
bool IsOwnFolder(const fs::path& path) {
  std::error_code failed;
  return fs::is_directory(fs::symlink_status(path, failed));
}

bool MakeUniqueFolder(const fs::path& stem, std::string& path, std::string& error) {
  std::random_device seed;
  std::mt19937 pick(seed());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = stem;
    std::string letters;
    for (int i = 0; i < 6; ++i) letters.push_back(kLetters[pick() % (sizeof kLetters - 1)]);
    folder += letters;
    std::error_code failed;
    // False for a folder already there: another name.
    if (fs::create_directory(folder, failed)) {
      path = folder.string();
      return true;
    }
    if (failed) {
      error = "cannot make a folder in the temporary folder " + stem.parent_path().string() + " (" +
              failed.message() + ")";
      return false;
    }
  }
  error = "cannot make a folder in the temporary folder " + stem.parent_path().string();
  return false;
}

}  // namespace os_temp
