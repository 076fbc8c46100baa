// Preloaded into tarven-run by the fault tests: kills the process (SIGKILL,
// no chance to tidy up) at one chosen step of replacing a file, as a crash
// or a pulled plug would. TARVEN_KILL_AT names the step:
//   mkstemp     before the temporary file is made
//   fchmod      before its permissions are set
//   write       before its contents are written
//   write-half  after half of the contents are written
//   fsync       before it is flushed to the disk
//   close       before it is closed
//   rename      before it replaces the old file
//   renamed     right after it replaced the old file
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

int tempFd = -1;

bool KillAt(const char* step) {
  const char* chosen = getenv("TARVEN_KILL_AT");
  return chosen != nullptr && std::strcmp(chosen, step) == 0;
}

void Die() {
  raise(SIGKILL);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int mkstemp(char* pattern) {
  if (KillAt("mkstemp")) Die();
  static auto real = Next<int (*)(char*)>("mkstemp");
  tempFd = real(pattern);
  return tempFd;
}

int fchmod(int fd, mode_t mode) {
  if (fd == tempFd && KillAt("fchmod")) Die();
  static auto real = Next<int (*)(int, mode_t)>("fchmod");
  return real(fd, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd == tempFd && KillAt("write")) Die();
  if (fd == tempFd && KillAt("write-half")) {
    real(fd, data, size / 2);
    Die();
  }
  return real(fd, data, size);
}

int fsync(int fd) {
  if (fd == tempFd && KillAt("fsync")) Die();
  static auto real = Next<int (*)(int)>("fsync");
  return real(fd);
}

int close(int fd) {
  if (fd == tempFd && KillAt("close")) Die();
  static auto real = Next<int (*)(int)>("close");
  if (fd == tempFd) tempFd = -1;
  return real(fd);
}

int rename(const char* from, const char* to) {
  if (KillAt("rename")) Die();
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  const int result = real(from, to);
  if (KillAt("renamed")) Die();
  return result;
}

}  // extern "C"
