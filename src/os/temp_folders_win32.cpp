// Temporary folders on Windows: %TEMP%\PREFIX-PID-XXXXXX, and a process
// known gone when it can no longer be opened or has ended.
#include <windows.h>

#include <filesystem>
#include <random>
#include <string>

#include "os/temp_folders.h"

namespace fs = std::filesystem;

namespace {

bool TemporaryRoot(fs::path& root, std::string& error) {
  std::error_code failed;
  root = fs::temp_directory_path(failed);
  if (failed) {
    error = "the temporary folder cannot be used (" + failed.message() + ")";
    return false;
  }
  return true;
}

DWORD OwnerOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size() + 1, prefix + "-") != 0) return 0;
  unsigned long pid = 0;
  size_t i = prefix.size() + 1;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1'000'000'000; ++i) {
    pid = pid * 10 + static_cast<unsigned long>(name[i] - '0');
  }
  return i < name.size() && name[i] == '-' ? static_cast<DWORD>(pid) : 0;
}

// Certainly gone: no such process, or one that has ended. A process that
// may not be asked counts as alive.
bool Gone(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

}  // namespace

bool MakeOwnTemporaryFolder(const std::string& prefix, std::string& path, std::string& error) {
  fs::path root;
  if (!TemporaryRoot(root, error)) return false;
  std::random_device seed;
  std::mt19937 pick(seed());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + "-" + std::to_string(GetCurrentProcessId()) + "-";
    for (int i = 0; i < 6; ++i) name.push_back(kLetters[pick() % (sizeof kLetters - 1)]);
    std::error_code failed;
    // create_directory is false for a folder already there: another name.
    if (fs::create_directory(root / name, failed)) {
      path = (root / name).string();
      return true;
    }
    if (failed) {
      error = "cannot make a folder in the temporary folder " + root.string() + " (" +
              failed.message() + ")";
      return false;
    }
  }
  error = "cannot make a folder in the temporary folder " + root.string();
  return false;
}

void RemoveOrphanedTemporaryFolders(const std::string& prefix) {
  fs::path root;
  std::string ignored;
  if (!TemporaryRoot(root, ignored)) return;
  std::error_code failed;
  for (fs::directory_iterator it(root, failed), end; !failed && it != end; it.increment(failed)) {
    const DWORD pid = OwnerOf(it->path().filename().string(), prefix);
    if (pid == 0 || pid == GetCurrentProcessId() || !Gone(pid)) continue;
    std::error_code kind;
    if (!fs::is_directory(it->symlink_status(kind))) continue;
    std::error_code left;
    fs::remove_all(it->path(), left);
  }
}
