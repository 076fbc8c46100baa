// Temporary folders of a process's own: the naming and the clearing, the same
// on every system.
#include "os/temp_folders.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Fills root from the standard library; on failure the reason names TMPDIR's value when it is set,
// and the caller gets false.
bool TemporaryRoot(fs::path& root, std::string& error) {
  std::error_code failed;
  root = fs::temp_directory_path(failed);
  if (failed) {
    const char* tmpdir = std::getenv("TMPDIR");
    error = std::string("the temporary folder ") + (tmpdir != nullptr ? tmpdir : "") +
            (tmpdir != nullptr ? " " : "") + "cannot be used (" + failed.message() + ")";
    return false;
  }
  return true;
}

// The process id in "PREFIX-PID-XXXXXX", or 0.
unsigned long OwnerOf(const std::string& name, const std::string& prefix) {
  // The name must begin with PREFIX and a dash, then digits, then another dash: with prefix
  // "tarven", "tarven-4321-ab12cd" gives 4321 and "tarven-4321" gives 0.
  if (name.compare(0, prefix.size() + 1, prefix + "-") != 0) return 0;
  unsigned long pid = 0;
  size_t i = prefix.size() + 1;
  // Reading stops once pid reaches a billion, so it cannot overflow; the next digit is then no
  // dash, and the result is 0.
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1'000'000'000; ++i) {
    pid = pid * 10 + static_cast<unsigned long>(name[i] - '0');
  }
  return i < name.size() && name[i] == '-' ? pid : 0;
}

}  // namespace

bool MakeOwnTemporaryFolder(const std::string& prefix, std::string& path, std::string& error) {
  fs::path root;
  if (!TemporaryRoot(root, error)) return false;
  // The stem ends in a dash, so the six letters follow it.
  return os_temp::MakeUniqueFolder(
      root / (prefix + "-" + std::to_string(os_temp::ThisProcess()) + "-"), path, error);
}

void RemoveOrphanedTemporaryFolders(const std::string& prefix) {
  fs::path root;
  std::string ignored;
  if (!TemporaryRoot(root, ignored)) return;
  std::error_code failed;
  // Any read error ends the scan, and a failed removal leaves that folder as it is.
  for (fs::directory_iterator it(root, failed), end; !failed && it != end; it.increment(failed)) {
    const unsigned long pid = OwnerOf(it->path().filename().string(), prefix);
    if (pid == 0 || pid == os_temp::ThisProcess() || !os_temp::ProcessEnded(pid) ||
        !os_temp::IsOwnFolder(it->path())) {
      continue;
    }
    std::error_code left;
    fs::remove_all(it->path(), left);
  }
}
