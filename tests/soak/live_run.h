// tarven-run driven in lock step: a test sends a stretch of script, waits
// until every command of it has been carried out (each is echoed in the log),
// looks at the process and the files it left, then sends the next stretch.
// Unlike harness::RunScript the process stays alive between stretches, so its
// memory can be read from /proc while it waits for the next command, and it
// can be started with a small stack limit, extra environment variables, or
// without the root's right to write anywhere.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace soak {

struct LiveOptions {
  std::vector<std::pair<std::string, std::string>> environment;  // added to the test's own
  long stackLimitBytes = 0;        // RLIMIT_STACK of the child; 0 keeps the test's
  bool withoutFileRights = false;  // drop the root's rights to ignore file permissions
};

// Figures of /proc/PID/status, in kB.
struct MemoryFigures {
  long peakResident = 0;  // VmHWM
  long stack = 0;         // VmStk: the main stack's mapping, which never shrinks
};

class LiveRun {
 public:
  // Starts `program` with the arguments "-" (script on standard input) in `dir`.
  LiveRun(const std::filesystem::path& program, const std::filesystem::path& dir,
          const LiveOptions& options = {});
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  // Sends the script lines and returns once each command has been echoed, or
  // the program ended. False when it ended before all were carried out.
  bool Send(const std::string& script);
  // Closes the script and waits for the process; its exit status (128 + the
  // signal when a signal ended it).
  int Finish();

  MemoryFigures Memory() const;
  const std::string& Log() const { return log_; }
  std::vector<std::string> LogLines() const;
  std::string Errors() const;  // standard error so far
  bool Ended() const { return ended_; }

 private:
  void ReadAvailable(bool block);

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::filesystem::path errorsFile_;
  std::string log_;
  size_t scanned_ = 0;  // log bytes already looked at for echoes and endings
  long echoes_ = 0;
  bool ended_ = false;  // "exit", "fatal" or "end" seen, or the log closed
  int status_ = -1;
};

// Counts the commands of a script: the lines that are neither empty nor comments.
long CommandCount(const std::string& script);

}  // namespace soak
