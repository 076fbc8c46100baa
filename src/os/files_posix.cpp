// The game's files on POSIX systems: bounded reads, and replacing a file
// under a lock of its folder.
//
// A symbolic link is written through to its target, and the file keeps its
// permissions and owner. The new contents go to a temporary file beside it,
// flushed, renamed over the old one and the folder flushed. Only when the
// folder cannot take the temporary file is an existing file rewritten in
// place. Temporary files left by a crashed copy of the game are removed.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "os/files.h"

namespace os {
namespace {

// A player's files may be anything: a link to a file kept elsewhere, a
// private file, another user's file, a FIFO, a device that never ends.
// Nothing here blocks on them or reads them without bound, and nothing the
// player had is ever lost.

// The reader's own reasons, besides the system's.
constexpr const char* kNotRegular = "not a regular file";

std::string LargerThan(size_t limit) {
  return "larger than " + std::to_string(limit) + " bytes";
}

// From the start of a file just opened.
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

// Opens a regular file for reading without waiting: a FIFO without a writer
// or a device opens at once, and is then refused. `missing` when there is no
// file of that name at all.
int OpenRegular(const std::string& path, struct stat& st, std::string& reason, bool& missing) {
  missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    reason = std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = kNotRegular;
    ::close(fd);
    return -1;
  }
  return fd;
}

FileRead ReadPath(const std::string& path, size_t limit, std::string& contents, struct stat& st,
                  std::string& reason) {
  contents.clear();
  bool missing = false;
  const int fd = OpenRegular(path, st, reason, missing);
  if (fd < 0) return missing ? FileRead::Missing : FileRead::Refused;
  if (static_cast<uintmax_t>(st.st_size) > limit) {
    ::close(fd);
    reason = LargerThan(limit);
    return FileRead::Refused;
  }
  // The size may change while it is read: never more than the limit.
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      ::close(fd);
      return FileRead::Refused;
    }
    if (n == 0) break;
    contents.append(chunk, static_cast<size_t>(n));
    if (contents.size() > limit) {
      ::close(fd);
      contents.clear();
      reason = LargerThan(limit);
      return FileRead::Refused;
    }
  }
  ::close(fd);
  return FileRead::Read;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Base(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file they name, even one that does not exist
// yet, so that the file is replaced where it is kept and the link stays.
std::string ThroughLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return path;
    target.resize(static_cast<size_t>(n));
    if (target.empty()) return path;
    if (target.front() == '/' || path.find('/') == std::string::npos) {
      path = target;
    } else {
      path = Folder(path) + "/" + target;
    }
  }
  return path;  // a loop of links: opening it gives the reason
}

// Temporary files are named after the file and this program, so that no
// file of the player's is ever taken for one.
std::string TemporaryPrefix(const std::string& base) {
  return base + ".tarven-";
}
constexpr size_t kTemporaryTail = 6;  // mkstemp's XXXXXX

// Holds the folder locked while alive. Every copy of the game locks the
// folder of the file it rewrites; a lock that cannot be had within a few
// seconds (a stopped process holding it) is done without.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    for (int tries = 0; tries < 300; ++tries) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      const timespec nap{0, 10'000'000};
      ::nanosleep(&nap, nullptr);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // lets the lock go
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int Fd() const { return fd_; }
  bool Locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// Under the lock no other copy of the game is writing, so every temporary
// file of ours in the folder was left by a crash.
void RemoveStaleTemporaries(int folderFd, const std::string& base) {
  const int copy = ::dup(folderFd);
  if (copy < 0) return;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return;
  }
  const std::string prefix = TemporaryPrefix(base);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTemporaryTail || !name.starts_with(prefix)) continue;
    struct stat st {};
    if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    ::unlinkat(folderFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// A signal that ends the program waits until the file is whole again.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&held, s);
    active_ = ::pthread_sigmask(SIG_BLOCK, &held, &old_) == 0;
  }
  ~SignalsHeld() {
    if (active_) ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_{};
  bool active_ = false;
};

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The new contents beside the old file, renamed over it. False with errno
// set when it cannot be done; `noRoom` when the temporary file could not be
// made at all; `ownerRefused` when the old file's owner or group cannot be
// given to the new one and `keepOwner` asked for them.
bool ReplaceFile(const std::string& path, const FolderLock& lock, std::string_view contents,
                 bool missing, const struct stat& old, bool keepOwner, bool& noRoom,
                 bool& ownerRefused) {
  ownerRefused = false;
  const std::string folder = Folder(path);
  std::string temp = (path.find('/') == std::string::npos ? "" : folder + "/") +
                     TemporaryPrefix(Base(path)) + std::string(kTemporaryTail, 'X');
  const int fd = ::mkstemp(temp.data());
  noRoom = fd < 0;
  if (fd < 0) return false;
  // mkstemp makes a private file: it takes the old file's mode, and its owner
  // where we may give it (root writing a player's file).
  bool ok = ::fchmod(fd, missing ? NewFileMode() : (old.st_mode & 07777)) == 0;
  if (ok && !missing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    ownerRefused = keepOwner;
    // Not ours to give: no set-user or set-group bits on a file we own.
    ok = !keepOwner && ::fchmod(fd, old.st_mode & 0777) == 0;
  }
  ok = ok && WriteAll(fd, contents) && ::fsync(fd) == 0;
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
    errno = saved;
    return false;
  }
  // The rename itself reaches the disk only with the folder.
  if (lock.Fd() >= 0 && ::fsync(lock.Fd()) != 0) {
    // Some file systems cannot flush a folder; the file itself is whole.
  }
  return true;
}

// A folder that takes no new file: the existing file is rewritten where it
// is, the same file as was read, and cut to its new length only after the
// new contents are in.
bool RewriteInPlace(const std::string& path, std::string_view contents, const struct stat& old) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat now {};
  if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != old.st_ino ||
      now.st_dev != old.st_dev) {
    ::close(fd);
    errno = EAGAIN;
    return false;
  }
  bool ok = WriteAll(fd, contents) && ::ftruncate(fd, static_cast<off_t>(contents.size())) == 0 &&
            ::fsync(fd) == 0;
  const int saved = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

}  // namespace

std::string WhyUnreadable(const std::string& path) {
  struct stat st {};
  std::string reason;
  bool missing = false;
  const int fd = OpenRegular(path, st, reason, missing);
  if (fd < 0) return reason;
  ::close(fd);
  return "";
}

FileRead ReadFileAtMost(const std::string& path, size_t limit, std::string& contents,
                        std::string& reason) {
  struct stat st {};
  return ReadPath(path, limit, contents, st, reason);
}

std::string CaseBlindMatch(const std::string& path) {
  if (path.empty() || IsFile(path)) return path;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : folder;
  std::string found = path;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (::strcasecmp(entry->d_name, base.c_str()) == 0 && IsFile(prefix + entry->d_name)) {
        found = prefix + entry->d_name;
        break;
      }
    }
    ::closedir(dir);
  }
  return found;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakePrivateFolder(const std::string& folder, std::string& error) {
  if (folder.empty() || IsFolder(folder)) return true;
  // Each missing folder on the way, private to the player.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && !IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0) {
      error = part + ": " + (errno == EEXIST ? "not a folder" : std::strerror(errno));
      return false;
    }
    if (slash == std::string::npos) break;
  }
  return true;
}

bool ReplaceFileUnderLock(const std::string& name, size_t limit,
                          const std::function<bool(bool missing, std::string& contents)>& change,
                          std::string& written, std::string& error) {
  written.clear();
  const std::string path = ThroughLinks(name);
  const SignalsHeld signalsHeld;
  const FolderLock lock(Folder(path));
  if (lock.Locked()) RemoveStaleTemporaries(lock.Fd(), Base(path));

  std::string contents, reason;
  struct stat old {};
  const FileRead read = ReadPath(path, limit, contents, old, reason);
  if (read == FileRead::Refused) {
    error = path + ": " + reason;
    return false;
  }
  const bool missing = read == FileRead::Missing;
  if (!change(missing, contents)) return true;

  bool noRoom = false, ownerRefused = false;
  bool done = ReplaceFile(path, lock, contents, missing, old, true, noRoom, ownerRefused);
  if (!done && ownerRefused) {
    // A table shared by several players (another owner, a games group)
    // keeps its owner and group when rewritten in place; a new file of ours
    // could lock the others out. Only a file we may not write is replaced.
    done = RewriteInPlace(path, contents, old) ||
           ReplaceFile(path, lock, contents, missing, old, false, noRoom, ownerRefused);
  }
  if (!done) {
    const int saved = errno;
    const bool folderClosed = noRoom && (saved == EACCES || saved == EPERM || saved == EROFS);
    if (!(folderClosed && !missing && RewriteInPlace(path, contents, old))) {
      error = path + ": " + std::strerror(saved);
      return false;
    }
  }
  written = path;
  return true;
}

}  // namespace os
