// The game's files on Windows: bounded reads, and replacing a file under a
// lock that every copy of the game takes.
//
// Paths are UTF-8 and go to the system as UTF-16. The new contents go to a
// temporary file beside the old one, flushed, and moved over it with
// MoveFileExW (replace, write-through); while another program holds the old
// file open (a virus scanner, an editor) the move is tried again for a few
// seconds, and the old file stays whole when it never succeeds. The lock is
// a byte of a hidden file beside the score file (LockFileEx), kept there
// for good: a lock file that is removed after use can be locked by two
// games at once. Temporary files left by a crashed copy of the game are
// removed under the lock. Only when the folder cannot take the temporary
// file is an existing file rewritten in place.
//
// No machine header here: <windows.h> defines INT, one of the game's names.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "os/files.h"
#include "os/utf16.h"

namespace os {
namespace {

constexpr const char* kNotRegular = "not a regular file";

std::string LargerThan(size_t limit) {
  return "larger than " + std::to_string(limit) + " bytes";
}

// Closes the handle when it goes.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    const bool ok = !Valid() || CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

bool Missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// Held open by another program: worth another try in a moment.
bool HeldElsewhere(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

// The reasons in the words the POSIX build gives for the same cases.
std::string Reason(DWORD error) {
  if (Missing(error)) return std::strerror(ENOENT);
  if (error == ERROR_ACCESS_DENIED) return std::strerror(EACCES);
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
    return "held open by another program";
  return SystemMessage(error);
}

// Opens a regular file for reading, shared with every other program, or
// says why not. A folder, a device (CON, NUL, COM1) or a pipe is refused.
HANDLE OpenRegular(const std::string& path, std::string& reason, bool& missing) {
  missing = false;
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    missing = Missing(error);
    // A device name has no attributes but opens: it is refused below.
    if (missing || error != ERROR_INVALID_PARAMETER) {
      reason = Reason(error);
      return INVALID_HANDLE_VALUE;
    }
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    reason = kNotRegular;
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    missing = Missing(error);
    reason = Reason(error);
    return h;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    reason = kNotRegular;
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

FileRead ReadOpen(HANDLE h, size_t limit, std::string& contents, std::string& reason) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) {
    reason = Reason(GetLastError());
    return FileRead::Refused;
  }
  if (static_cast<unsigned long long>(size.QuadPart) > limit) {
    reason = LargerThan(limit);
    return FileRead::Refused;
  }
  // The size may change while it is read: never more than the limit.
  char chunk[16384];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &n, nullptr)) {
      reason = Reason(GetLastError());
      contents.clear();
      return FileRead::Refused;
    }
    if (n == 0) break;
    contents.append(chunk, n);
    if (contents.size() > limit) {
      contents.clear();
      reason = LargerThan(limit);
      return FileRead::Refused;
    }
  }
  return FileRead::Read;
}

FileRead ReadPath(const std::string& path, size_t limit, std::string& contents,
                  std::string& reason) {
  contents.clear();
  bool missing = false;
  const Handle h(OpenRegular(path, reason, missing));
  if (!h.Valid()) return missing ? FileRead::Missing : FileRead::Refused;
  return ReadOpen(h.Get(), limit, contents, reason);
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

size_t LastSeparator(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;)
    if (IsSeparator(path[i]) || (i == 1 && path[i] == ':')) return i;
  return std::string::npos;
}

// The folder part of a path with its separator ("" for a bare name), and the name.
std::string FolderPrefix(const std::string& path) {
  const size_t at = LastSeparator(path);
  return at == std::string::npos ? "" : path.substr(0, at + 1);
}

std::string Base(const std::string& path) {
  const size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool WriteAll(HANDLE h, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(contents.size() - done, 1 << 20));
    DWORD n = 0;
    if (!WriteFile(h, contents.data() + done, chunk, &n, nullptr)) return false;
    done += n;
  }
  return true;
}

// Temporary files are named after the file and this program, so that no
// file of the player's is ever taken for one.
std::string TemporaryPrefix(const std::string& path) {
  return path + ".tarven-";
}
constexpr size_t kTemporaryTail = 6;

// Holds the lock of the file's folder while alive; done without when it
// cannot be had within a few seconds (a stopped game holding it) or the
// folder takes no lock file.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    h_ = CreateFileW(Wide(path + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h_ == INVALID_HANDLE_VALUE) return;
    for (int tries = 0; tries < 300; ++tries) {
      OVERLAPPED at{};
      if (LockFileEx(h_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        locked_ = true;
        return;
      }
      Sleep(10);
    }
  }
  ~FileLock() {
    if (h_ == INVALID_HANDLE_VALUE) return;
    if (locked_) {
      OVERLAPPED at{};
      UnlockFileEx(h_, 0, 1, 0, &at);
    }
    CloseHandle(h_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
  bool locked_ = false;
};

// Under the lock no other copy of the game is writing, so every temporary
// file of ours beside the file was left by a crash.
void RemoveStaleTemporaries(const std::string& path) {
  const std::string prefix = TemporaryPrefix(path);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::string folder = FolderPrefix(path);
  const std::string basePrefix = Base(prefix);
  do {
    const std::string name = Narrow(found.cFileName);
    if (name.size() != basePrefix.size() + kTemporaryTail || name.rfind(basePrefix, 0) != 0)
      continue;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    DeleteFileW(Wide(folder + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A new file of ours beside `path`, opened for writing, under a fresh name.
HANDLE MakeTemporary(const std::string& path, std::string& temp) {
  static unsigned counter = 0;
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned long long seed = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                            GetTickCount64() ^ (++counter * 0x9E3779B97F4A7C15ull);
  for (int tries = 0; tries < 100; ++tries) {
    std::string tail;
    unsigned long long n = seed + static_cast<unsigned long long>(tries) * 7919;
    for (size_t i = 0; i < kTemporaryTail; ++i) {
      tail += digits[n % 36];
      n /= 36;
    }
    temp = TemporaryPrefix(path) + tail;
    HANDLE h = CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

// Moves the finished temporary file over the old one; a file held open by
// another program is tried again for about five seconds.
bool MoveOver(const std::string& temp, const std::string& path, DWORD& error) {
  const std::wstring from = Wide(temp), to = Wide(path);
  for (int tries = 0;; ++tries) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    error = GetLastError();
    if (!HeldElsewhere(error) || tries >= 100) return false;
    Sleep(50);
  }
}

// The new contents beside the old file, moved over it. False with `error`
// when it cannot be done; `noRoom` when the temporary file could not be made.
bool ReplaceFile(const std::string& path, const std::string& contents, bool& noRoom, DWORD& error) {
  std::string temp;
  Handle h(MakeTemporary(path, temp));
  noRoom = !h.Valid();
  if (noRoom) {
    error = GetLastError();
    return false;
  }
  bool ok = WriteAll(h.Get(), contents) && FlushFileBuffers(h.Get());
  if (!ok) error = GetLastError();
  if (!h.Close() && ok) {
    ok = false;
    error = GetLastError();
  }
  if (ok && !MoveOver(temp, path, error)) ok = false;
  if (!ok) DeleteFileW(Wide(temp).c_str());
  return ok;
}

// A folder that takes no new file: the existing file is rewritten where it
// is, and cut to its new length only after the new contents are in.
bool RewriteInPlace(const std::string& path, const std::string& contents, DWORD& error) {
  const Handle h(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  bool ok = h.Valid() && GetFileType(h.Get()) == FILE_TYPE_DISK && WriteAll(h.Get(), contents) &&
            SetEndOfFile(h.Get()) && FlushFileBuffers(h.Get());
  if (!ok) error = GetLastError();
  return ok;
}

}  // namespace

std::string WhyUnreadable(const std::string& path) {
  std::string reason;
  bool missing = false;
  const Handle h(OpenRegular(path, reason, missing));
  return h.Valid() ? "" : reason;
}

FileRead ReadFileAtMost(const std::string& path, size_t limit, std::string& contents,
                        std::string& reason) {
  return ReadPath(path, limit, contents, reason);
}

// Windows' own file systems do not tell names apart by case.
std::string CaseBlindMatch(const std::string& path) {
  return path;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return IsSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder under the player's profile is the player's already: it takes
// the permissions of its parent.
bool MakePrivateFolder(const std::string& folder, std::string& error) {
  if (folder.empty() || IsFolder(folder)) return true;
  // Each missing folder on the way; a drive ("C:") or a server's share is there.
  for (size_t at = 0;; ++at) {
    at = folder.find_first_of("\\/", at);
    const std::string part = folder.substr(0, at);
    const bool root = part.empty() || part.back() == ':' || part.rfind("\\\\", 0) == 0 ||
                      part.rfind("//", 0) == 0;
    if (!root && !IsFolder(part) && !CreateDirectoryW(Wide(part).c_str(), nullptr)) {
      const DWORD code = GetLastError();
      error = part + ": " + (code == ERROR_ALREADY_EXISTS ? "not a folder" : Reason(code));
      return false;
    }
    if (at == std::string::npos) break;
  }
  return true;
}

bool ReplaceFileUnderLock(const std::string& path, size_t limit,
                          const std::function<bool(bool missing, std::string& contents)>& change,
                          std::string& written, std::string& error) {
  written.clear();
  const FileLock lock(path);
  if (lock.Locked()) RemoveStaleTemporaries(path);

  std::string contents, reason;
  const FileRead read = ReadPath(path, limit, contents, reason);
  if (read == FileRead::Refused) {
    error = path + ": " + reason;
    return false;
  }
  const bool missing = read == FileRead::Missing;
  if (!change(missing, contents)) return true;
  // A file the player made read-only is not written over.
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (!missing && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    error = path + ": " + std::strerror(EACCES);
    return false;
  }

  bool noRoom = false;
  DWORD code = 0;
  if (!ReplaceFile(path, contents, noRoom, code) &&
      !(noRoom && !missing && RewriteInPlace(path, contents, code))) {
    error = path + ": " + Reason(code);
    return false;
  }
  written = path;
  return true;
}

}  // namespace os
