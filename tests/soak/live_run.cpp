/*
 * Drives a tarven-run child over two pipes. The constructor forks and execs it with the script on
 * standard input and standard error sent to a file in its folder. Send writes a stretch of script
 * while reading the log until as many echo lines have arrived as the stretch has commands. Finish
 * closes the script, drains the log and reaps the child. ReadAvailable is the only reader of the
 * log and keeps the echo count and the ended flag that Send, Finish and the destructor rely on.
 * Memory reads /proc while the child still lives, so it belongs between Send calls, before Finish.
 */
#include "soak/live_run.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace soak {

namespace fs = std::filesystem;

// A line counts unless it is blank or its first character past blanks, tabs and CRs is '#'; e.g.
// "idle\n\n  # note\nkey x" counts 2, and Send waits for exactly that many echoes.
long CommandCount(const std::string& script) {
  long count = 0;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') ++count;
  }
  return count;
}

LiveRun::LiveRun(const fs::path& program, const fs::path& dir, const LiveOptions& options)
    : errorsFile_(dir / "stderr.txt") {
  int in[2], out[2];
  if (pipe(in) != 0) throw std::runtime_error("cannot make a pipe");
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("cannot make a pipe");
  }
  // Ignored so that writing to a child that has exited fails with EPIPE in Send instead of killing
  // the test process.
  signal(SIGPIPE, SIG_IGN);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // Opened before chdir, so a relative errorsFile_ resolves against the test's working folder,
    // the same one Errors reads from; if it fails, the child keeps the test's standard error.
    const int err = open(errorsFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    // Closing the original in[1] matters most: a child holding the write end of its own stdin
    // would never see end of input when Finish closes the parent's copy. The fd > 2 test skips a
    // failed err of -1.
    for (int fd : {in[0], in[1], out[0], out[1], err}) {
      if (fd > 2) close(fd);
    }
    // The separate exit codes 126, 125, 124 and 127 tell which setup step failed, since the child
    // cannot throw back to the test.
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    if (options.stackLimitBytes > 0) {
      rlimit limit{};
      getrlimit(RLIMIT_STACK, &limit);
      // Only the soft limit changes and the hard limit from getrlimit stays, so asking for more
      // than the hard limit makes setrlimit fail and the child exit with 125.
      limit.rlim_cur = static_cast<rlim_t>(options.stackLimitBytes);
      if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(125);
    }
    if (options.withoutFileRights) {
      // Out of the bounding set, these rights are gone from the program
      // after exec, even for root.
      for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) _exit(124);
      }
    }
    execl(program.c_str(), program.filename().c_str(), "--in-place", "-",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent keeps only the write end of the child's stdin and the read end of its stdout.
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
}

LiveRun::~LiveRun() {
  // A child not yet reaped is killed rather than waited for, so a failing test does not hang on a
  // game waiting for input; Finish then reaps it.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    Finish();
  }
}

void LiveRun::ReadAvailable(bool block) {
  if (fromChild_ < 0) return;
  pollfd fd{fromChild_, POLLIN, 0};
  // With block false nothing waits: no ready data, an error or an interruption all return without
  // reading.
  if (poll(&fd, 1, block ? -1 : 0) <= 0) return;
  char buffer[65536];
  const ssize_t n = read(fromChild_, buffer, sizeof buffer);
  if (n > 0) {
    log_.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    close(fromChild_);
    fromChild_ = -1;
    ended_ = true;
  }
  // Count the echoes and endings of the complete lines that arrived.
  for (size_t end; (end = log_.find('\n', scanned_)) != std::string::npos; scanned_ = end + 1) {
    const std::string line = log_.substr(scanned_, end - scanned_);
    const size_t space = line.find(' ');
    const std::string event = space == std::string::npos ? "" : line.substr(space + 1);
    if (event.starts_with("> ")) ++echoes_;
    if (event.starts_with("exit ") || event.starts_with("fatal ") || event == "end") ended_ = true;
  }
}

bool LiveRun::Send(const std::string& script) {
  // The target is measured from the echoes so far; e.g. 10 echoes before and a 4-command stretch
  // make Send wait for 14.
  const long target = echoes_ + CommandCount(script);
  size_t written = 0;
  // Write and read together: the log may fill its pipe before the script is in.
  while (!ended_ && (written < script.size() || echoes_ < target)) {
    // An fd of -1 makes poll skip that entry, so once the whole script is written only the log is
    // watched.
    pollfd fds[2] = {{written < script.size() ? toChild_ : -1, POLLOUT, 0},
                     {fromChild_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // POLLERR or POLLHUP on the write end means the child's stdin is gone; the loop stops and the
    // return value tells whether enough echoes came first.
    if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) break;
    if ((fds[0].revents & POLLOUT) != 0) {
      const ssize_t n = write(toChild_, script.data() + written, script.size() - written);
      if (n < 0 && errno != EINTR && errno != EAGAIN) break;
      if (n > 0) written += static_cast<size_t>(n);
    }
    if ((fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0) ReadAvailable(false);
  }
  return echoes_ >= target;
}

int LiveRun::Finish() {
  // The stored status makes later calls, and the destructor's check, skip waiting again.
  if (status_ >= 0) return status_;
  // Closing the script gives the runner end of input; the log is then read to its end before
  // waitpid so the child never blocks on a full pipe.
  if (toChild_ >= 0) close(toChild_);
  toChild_ = -1;
  while (fromChild_ >= 0) ReadAvailable(true);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal reports 128 plus its number, e.g. SIGKILL gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

MemoryFigures LiveRun::Memory() const {
  MemoryFigures figures;
  // Figures stay 0 when the file or a field is missing; atol skips the blanks after the field name
  // and stops at " kB".
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) figures.peakResident = std::atol(line.c_str() + 6);
    if (line.starts_with("VmStk:")) figures.stack = std::atol(line.c_str() + 6);
  }
  return figures;
}

std::vector<std::string> LiveRun::LogLines() const {
  std::vector<std::string> lines;
  std::istringstream in(log_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string LiveRun::Errors() const {
  // The file is read anew on each call, so the result holds everything written so far.
  std::ifstream in(errorsFile_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace soak
