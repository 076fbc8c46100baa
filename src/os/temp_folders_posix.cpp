/*
 * Gives the temporary folders their POSIX pieces: the process id from getpid, a liveness test by
 * signal 0, an ownership test by lstat, and the unique name from mkdtemp.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/temp_folders.h"

namespace os_temp {

unsigned long ThisProcess() {
  return static_cast<unsigned long>(::getpid());
}

bool ProcessEnded(unsigned long pid) {
  // Signal 0 only asks whether the process exists; EPERM, another user's live process, counts as
  // alive, and only ESRCH counts as ended.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool IsOwnFolder(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool MakeUniqueFolder(const std::filesystem::path& stem, std::string& path, std::string& error) {
  std::string pattern = stem.string() + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a folder in the temporary folder " + stem.parent_path().string() + " (" +
            std::strerror(errno) + ")";
    return false;
  }
  path = pattern;
  return true;
}

}  // namespace os_temp
