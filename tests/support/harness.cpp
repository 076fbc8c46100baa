/*
 * Test support for tarven-run. MakeGameDir makes temporary game folders seeded with the asset
 * files and lists them in a static whose destructor removes them at program end, while
 * TempGameFolder removes its own at scope end. RunScript runs the whole script with all three
 * standard streams on pipes and returns the log, the errors and the exit status. RunResult's
 * lookups split each log line at its first space into a time and an event. The dump readers load
 * screen files, and graphics dumps read text back by matching each 8 x 8 cell against the game
 * font.
 */
#include "support/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "machine/font.h"

namespace harness {

namespace fs = std::filesystem;

// Owner rights are added to the folder and to each subfolder before the iterator descends into it,
// so remove_all can empty folders a test made unreadable or unwritable. Symlinked folders are
// skipped, so rights never change outside the tree. Every error is ignored.
void RemoveFolder(const fs::path& dir) {
  std::error_code ignored;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(dir, ignored);
}

namespace {

// Captured once at static initialisation, so a forked child still sees its parent's pid here and
// can tell it is not the program.
const pid_t kProgram = getpid();

// The folders MakeGameDir made, removed when the program ends (not when a
// forked child of it does).
struct MadeFolders {
  std::vector<fs::path> dirs;
  ~MadeFolders() {
    // A forked child that exits normally also runs static destructors; it leaves the folders to
    // the program that made them.
    if (getpid() != kProgram) return;
    for (const fs::path& dir : dirs) RemoveFolder(dir);
  }
};

MadeFolders& Made() {
  // A function-local static is made on first use, so the list exists whenever MakeGameDir runs.
  static MadeFolders made;
  return made;
}

}  // namespace

TempGameFolder::TempGameFolder() : path_(MakeGameDir()) {}

TempGameFolder::~TempGameFolder() {
  RemoveFolder(path_);
}

fs::path MakeGameDir() {
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder with owner-only rights.
  std::string pattern = (fs::temp_directory_path() / "tarven-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder: " + std::string(strerror(errno)));
  }
  const fs::path dir = pattern;
  // A forked child that returns through the test's code must not remove the
  // parent's folders: only the program that made them does.
  if (getpid() == kProgram) Made().dirs.push_back(dir);
  // Asset files missing from TARVEN_GAME_DIR are skipped, leaving a folder with only the ones that
  // exist.
  for (const char* name : {"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"}) {
    const fs::path from = fs::path(TARVEN_GAME_DIR) / name;
    if (fs::exists(from)) fs::copy_file(from, dir / name);
  }
  return dir;
}

namespace {

// A line without a space has an empty event.
std::string EventOf(const std::string& line) {
  const size_t space = line.find(' ');
  return space == std::string::npos ? std::string{} : line.substr(space + 1);
}

void ClosePipe(int fds[2]) {
  for (int i = 0; i < 2; ++i) {
    if (fds[i] >= 0) close(fds[i]);
    fds[i] = -1;
  }
}

}  // namespace

std::vector<std::string> RunResult::Events() const {
  std::vector<std::string> events;
  for (const std::string& line : lines) events.push_back(EventOf(line));
  return events;
}

std::vector<std::string> RunResult::Find(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (EventOf(line).starts_with(prefix)) found.push_back(line);
  }
  return found;
}

// Returns the time of the first matching line, read with stod from the text before its first
// space, or -1 when no line matches.
double RunResult::TimeOf(const std::string& prefix) const {
  for (const std::string& line : lines) {
    if (EventOf(line).starts_with(prefix)) return std::stod(line.substr(0, line.find(' ')));
  }
  return -1;
}

RunResult RunScript(const fs::path& dir, const std::string& script) {
  // The runner never replaces a file it did not write in the same run: the
  // outputs of an earlier run go first, as a player running a script again
  // would clear them.
  std::istringstream outputs(script);
  for (std::string line; std::getline(outputs, line);) {
    // Only lines starting exactly with "dump " or "shot " count, the name being everything after
    // those five characters; only regular files are removed.
    if (line.rfind("dump ", 0) == 0 || line.rfind("shot ", 0) == 0) {
      std::error_code ignored;
      if (fs::is_regular_file(dir / line.substr(5), ignored))
        fs::remove(dir / line.substr(5), ignored);
    }
  }
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // The arrays start at -1, so ClosePipe closes only the ends actually opened when a later pipe
  // call fails.
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    ClosePipe(in);
    ClosePipe(out);
    ClosePipe(err);
    throw std::runtime_error("cannot make pipes");
  }
  const pid_t pid = fork();
  if (pid < 0) {
    ClosePipe(in);
    ClosePipe(out);
    ClosePipe(err);
    throw std::runtime_error("cannot fork");
  }
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    ClosePipe(in);
    ClosePipe(out);
    ClosePipe(err);
    // Exit code 126 marks a failed chdir and 127 a failed exec, both surfacing as exitStatus.
    if (chdir(dir.c_str()) != 0) _exit(126);
    // The tests look at what the game wrote in the folder itself.
    execl(TARVEN_RUN_PATH, "tarven-run", "--in-place", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The runner reads its script lazily while it writes its log, so feed and
  // drain all three pipes together.
  signal(SIGPIPE, SIG_IGN);
  // Non-blocking, so a write into a full pipe returns EAGAIN and the loop returns to draining
  // stdout and stderr instead of stalling while the child waits on its own log.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  RunResult result;
  size_t written = 0;
  int toChild = in[1];
  if (script.empty()) {
    close(toChild);
    toChild = -1;
  }
  int fromChild[2] = {out[0], err[0]};
  char buffer[65536];
  while (toChild >= 0 || fromChild[0] >= 0 || fromChild[1] >= 0) {
    pollfd fds[3] = {{toChild, POLLOUT, 0}, {fromChild[0], POLLIN, 0}, {fromChild[1], POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // POLLERR or POLLHUP also lead to write, whose failure (SIGPIPE is ignored) closes the end; it
    // is also closed once the whole script is in, which is the runner's end of input.
    if (toChild >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(toChild, script.data() + written, script.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN) || written == script.size()) {
        close(toChild);
        toChild = -1;
      }
    }
    // Standard output goes to log and standard error to errors; each is closed at end of file, and
    // the loop ends only when the script end and both reading ends are closed.
    for (int i = 0; i < 2; ++i) {
      if (fromChild[i] < 0 || (fds[i + 1].revents & (POLLIN | POLLERR | POLLHUP)) == 0) continue;
      const ssize_t n = read(fromChild[i], buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.log : result.errors).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fromChild[i]);
        fromChild[i] = -1;
      }
    }
  }
  if (toChild >= 0) close(toChild);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(result.log);
  for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
  return result;
}

namespace {

// Glyph bit patterns of the 8 x 8 font, to read text back from pixels.
// Printable ASCII wins where several codes share a pattern (the blank first).
const std::map<uint64_t, char>& GlyphsByPattern() {
  // Each glyph's eight font bytes are packed top row first into 64 bits. emplace keeps the first
  // code for a pattern, so the order of add calls sets priority: the blank, then printable ASCII,
  // then every other code.
  static const std::map<uint64_t, char> glyphs = [] {
    std::map<uint64_t, char> m;
    auto add = [&m](int code) {
      uint64_t pattern = 0;
      for (int y = 0; y < 8; ++y) pattern = (pattern << 8) | kFont8x8[code * 8 + y];
      m.emplace(pattern, static_cast<char>(code));
    };
    add(' ');
    for (int code = 33; code < 127; ++code) add(code);
    for (int code = 0; code < 256; ++code) add(code);
    return m;
  }();
  return glyphs;
}

}  // namespace

std::string GraphicsDump::RowText(int row) const {
  return TextAt(row, 1, 40);
}

std::string GraphicsDump::TextAt(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length; ++c) {
    // Rows and columns count from 1 on a 40 x 25 grid; any position outside it reads as '?'.
    if (row < 1 || row > 25 || c < 1 || c > 40) {
      text += '?';
      continue;
    }
    // A cell covers 8 x 8 pixels from ((col - 1) * 8, (row - 1) * 8); e.g. row 2, column 3 starts
    // at x 16, y 8.
    const int left = (c - 1) * 8, top = (row - 1) * 8;
    int ink = 0;
    bool readable = true;
    uint64_t pattern = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int p = Pixel(left + x, top + y);
        // Pixels enter row by row, left to right, so the top-left pixel ends in the highest bit.
        // Any non-zero pixel is ink, and a second ink colour in the cell makes it unreadable.
        pattern <<= 1;
        if (p == 0) continue;
        if (ink != 0 && p != ink) readable = false;
        ink = p;
        pattern |= 1;
      }
    }
    const auto& glyphs = GlyphsByPattern();
    const auto found = glyphs.find(pattern);
    // Mixed inks or a pattern no glyph has give '?'.
    text += readable && found != glyphs.end() ? found->second : '?';
  }
  return text;
}

std::string TextDump::RowText(int row) const {
  return TextAt(row, 1, 80);
}

std::string TextDump::TextAt(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length; ++c) {
    // Same 1-based rule on an 80 x 25 grid, with '?' for any position outside it.
    text += row >= 1 && row <= 25 && c >= 1 && c <= 80 ? Char(row, c) : '?';
  }
  return text;
}

std::string ReadFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Binary mode keeps CR LF as written; a file that cannot be opened throws.
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

GraphicsDump ReadGraphicsDump(const fs::path& file) {
  const std::string bytes = ReadFileBytes(file);
  // Only exactly 64000 pixel bytes followed by 768 palette bytes are accepted; any other size
  // throws.
  if (bytes.size() != 64000 + 768) {
    throw std::runtime_error(file.string() + " is no graphics dump (" +
                             std::to_string(bytes.size()) + " bytes)");
  }
  GraphicsDump dump;
  std::memcpy(dump.pixels.data(), bytes.data(), dump.pixels.size());
  std::memcpy(dump.palette.data(), bytes.data() + dump.pixels.size(), dump.palette.size());
  return dump;
}

TextDump ReadTextDump(const fs::path& file) {
  const std::string bytes = ReadFileBytes(file);
  // Any size but 4000 bytes throws.
  if (bytes.size() != 4000) {
    throw std::runtime_error(file.string() + " is no text dump (" + std::to_string(bytes.size()) +
                             " bytes)");
  }
  TextDump dump;
  std::memcpy(dump.cells.data(), bytes.data(), dump.cells.size());
  return dump;
}

}  // namespace harness
