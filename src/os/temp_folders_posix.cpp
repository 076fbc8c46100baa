#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "os/temp_folders.h"

namespace fs = std::filesystem;

namespace {

bool TemporaryRoot(fs::path& root, std::string& error) {
  std::error_code failed;
  root = fs::temp_directory_path(failed);
  if (failed) {
    const char* tmpdir = std::getenv("TMPDIR");
    error = std::string("the temporary folder ") + (tmpdir != nullptr ? tmpdir : "/tmp") +
            " cannot be used (" + failed.message() + ")";
    return false;
  }
  return true;
}

// The process id in "PREFIX-PID-XXXXXX", or 0.
pid_t OwnerOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size() + 1, prefix + "-") != 0) return 0;
  long pid = 0;
  size_t i = prefix.size() + 1;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1'000'000'000; ++i) {
    pid = pid * 10 + (name[i] - '0');
  }
  return i < name.size() && name[i] == '-' ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

bool MakeOwnTemporaryFolder(const std::string& prefix, std::string& path, std::string& error) {
  fs::path root;
  if (!TemporaryRoot(root, error)) return false;
  std::string pattern = (root / (prefix + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a folder in the temporary folder " + root.string() + " (" +
            std::strerror(errno) + ")";
    return false;
  }
  path = pattern;
  return true;
}

void RemoveOrphanedTemporaryFolders(const std::string& prefix) {
  fs::path root;
  std::string ignored;
  if (!TemporaryRoot(root, ignored)) return;
  std::error_code failed;
  for (fs::directory_iterator it(root, failed), end; !failed && it != end; it.increment(failed)) {
    const std::string name = it->path().filename().string();
    const pid_t pid = OwnerOf(name, prefix);
    if (pid <= 0 || pid == ::getpid()) continue;
    // Only a process that is certainly gone; a check that cannot tell
    // leaves the folder alone.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
      continue;
    }
    std::error_code left;
    fs::remove_all(it->path(), left);
  }
}
