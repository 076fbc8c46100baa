/*
 * Keeps one output folder and the names this run has created there, and writes each dump or shot
 * only as a newly created plain file inside it. SetOutputFolder resets all of that shared state
 * and must come first, since PathOf joins names onto the stored folder. CheckOutputName is also
 * used by the script reader, so a name is judged the same way before a run and during it.
 * WriteOutput checks the count and byte bounds, removes a regular file it wrote earlier under the
 * same name, and relies on exclusive creation to refuse anything else already there.
 */
#include "sitting/outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "os/game_files.h"
#include "os/paths.h"
#include "sitting/script.h"

#ifndef O_BINARY
#define O_BINARY 0  // only Windows tells text from binary
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0  // O_EXCL already refuses a link there
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace sitting {
namespace {

std::string folder;  // absolute, ends without a separator
// Names this run has created. The transparent comparator lets a string_view be looked up without
// building a string.
std::set<std::string, std::less<>> written;
size_t bytesWritten = 0;
int outputsWritten = 0;

std::string PathOf(std::string_view name) {
  return (os::PathFromUtf8(folder) / std::string(name)).string();
}

// Anything at all by that name, a dangling link too.
bool Present(const std::string& path) {
  std::error_code failed;
  const auto status = std::filesystem::symlink_status(os::PathFromUtf8(path), failed);
  // An error other than a missing entry counts as present, so a name that cannot be examined is
  // treated as in the way.
  return failed ? failed != std::errc::no_such_file_or_directory
                : status.type() != std::filesystem::file_type::not_found;
}

}  // namespace

bool CheckOutputName(std::string_view name, std::string& error) {
  if (name.empty() || name == "." || name == "..") {
    error = "'" + Printable(name) + "' is not a file name";
    return false;
  }
  if (name.size() > 200) {
    error = "the file name is longer than 200 bytes";
    return false;
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Folder separators of every system, a drive's colon, control bytes.
    if (c == '/' || c == '\\' || c == ':' || byte < 32 || byte == 127) {
      error = "'" + Printable(name) +
              "': a dump or shot is a plain file name in the output folder (no folders)";
      return false;
    }
  }
  for (const char* own : kGameFiles) {
    if (SameDosName(name, own)) {
      error = "'" + std::string(name) + "' is one of the game's own files";
      return false;
    }
  }
  return true;
}

bool SetOutputFolder(const std::string& where, std::string& error) {
  // The run's record is cleared first, even when the folder is refused, so no name written into an
  // earlier folder can later be replaced as this run's own.
  written.clear();
  bytesWritten = 0;
  outputsWritten = 0;
  std::error_code failed;
  const std::filesystem::path path =
      std::filesystem::absolute(os::PathFromUtf8(where.empty() ? "." : where), failed);
  if (failed) {
    error = where.empty() ? "the current folder cannot be used (" + failed.message() + ")"
                          : "cannot tell where the output folder is (" + failed.message() + ")";
    return false;
  }
  if (!std::filesystem::is_directory(path, failed)) {
    error = "the output folder " + Printable(where) + " is not a folder";
    return false;
  }
  folder = path.lexically_normal().string();
  return true;
}

const std::string& OutputFolder() {
  return folder;
}

bool OutputInTheWay(std::string_view name) {
  return written.count(name) == 0 && Present(PathOf(name));
}

bool WriteOutput(std::string_view name, std::string_view bytes, std::string& error) {
  const std::string path = PathOf(name);
  if (!CheckOutputName(name, error)) return false;
  // The limit is reduced rather than the total increased, so the sum cannot overflow. With 60 MB
  // written, a 5 MB output is refused because only 4 MB remain.
  if (outputsWritten >= kMostOutputs || bytes.size() > kMostOutputBytes - bytesWritten) {
    error = "a run writes at most " + std::to_string(kMostOutputs) + " dumps and shots, " +
            std::to_string(kMostOutputBytes >> 20) + " MB in all";
    return false;
  }
  if (written.count(name) != 0) {
    // Ours from earlier in this run: made anew, never written through.
    std::error_code ignored;
    const std::filesystem::path own = os::PathFromUtf8(path);
    // symlink_status does not follow links, so only a regular file at the name is removed.
    // Anything else that has taken its place stays, and the exclusive open below refuses it.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(own, ignored))) {
      std::filesystem::remove(own, ignored);
    }
  }
  // O_CREAT with O_EXCL fails with EEXIST on any existing entry, a link included, so nothing
  // already there is opened.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_BINARY, 0666);
  if (fd < 0) {
    error = errno == EEXIST ? Printable(name) +
                                  " is already in the output folder: a run never replaces a "
                                  "file it did not write"
                            : "cannot write " + Printable(path) + " (" + std::strerror(errno) + ")";
    return false;
  }
  // Recorded as soon as the file exists, so a write that fails below still leaves the name for
  // this run to replace.
  written.emplace(name);
  std::FILE* file = ::fdopen(fd, "wb");
  bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved before fclose, which may set errno again.
  const int why = errno;
  if (file != nullptr) {
    ok = std::fclose(file) == 0 && ok;
  } else {
    ::close(fd);
  }
  if (!ok) {
    error = "cannot write " + Printable(path) + " (" + std::strerror(why != 0 ? why : errno) + ")";
    return false;
  }
  bytesWritten += bytes.size();
  ++outputsWritten;
  return true;
}

}  // namespace sitting
