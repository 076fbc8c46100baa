// The game's files, found by their DOS names in the folders of game_folders.h.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"
#include "machine/game_folders.h"
#include "machine/machine.h"

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, std::string_view contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string FindFile(std::string_view dosName) {
  const std::string name = GameFilePath(dosName);
  if (name.empty() || IsRegularFile(name)) return name;
  // DOS names are case-blind: look for the same name in another case.
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : folder;
  std::string found = name;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (::strcasecmp(entry->d_name, base.c_str()) == 0 && IsRegularFile(prefix + entry->d_name)) {
        found = prefix + entry->d_name;
        break;
      }
    }
    ::closedir(dir);
  }
  return found;
}

int FileExists(std::string_view name) {
  // DOS takes the name up to its first zero byte, and at most 79 characters.
  name = name.substr(0, name.find('\0'));
  name = name.substr(0, 79);
  if (name.empty()) return 0;
  const std::string path = FindFile(name);
  if (!IsRegularFile(path)) return 0;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  ::close(fd);
  return -1;
}

bool ReadWholeFile(std::string_view dosName, std::string& contents) {
  const std::string path = FindFile(dosName);
  if (!IsRegularFile(path)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  contents.clear();
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) contents.append(chunk, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(std::string_view dosName, std::string_view contents, std::string& error) {
  const std::string path = FindFile(dosName);
  if (!MakeFolderFor(path, error)) return false;
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // A new file gets the usual permissions, not mkstemp's private ones.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = path + ": " + std::strerror(saved);
    return false;
  }
  host::FileWritten(path);
  return true;
}
