// The game's files, found by their DOS names in the folders of
// os/game_folders.h; the system's side of reading and replacing them is in
// os/files.h.
#include <filesystem>
#include <string>

#include "host/host.h"
#include "machine/machine.h"
#include "os/files.h"
#include "os/game_folders.h"

std::string FindFile(std::string_view dosName) {
  // DOS names are case-blind: a file of the same name in another case is the one.
  return os::CaseBlindMatch(GameFilePath(dosName));
}

int FileExists(std::string_view name) {
  return FileProblem(name).empty() ? -1 : 0;
}

std::string FileProblem(std::string_view name) {
  // DOS takes the name up to its first zero byte, and at most 79 characters.
  name = name.substr(0, name.find('\0'));
  name = name.substr(0, 79);
  if (name.empty()) return os::WhyUnreadable("");
  return os::WhyUnreadable(FindFile(name));
}

std::string AssetFoldersLookedIn() {
  std::error_code failed;
  const std::filesystem::path here = std::filesystem::current_path(failed);
  const std::string& assets = CurrentGameFolders().assets;
  return (failed ? std::string(1, '.') : here.string()) +
         (assets.empty() ? std::string() : " and " + assets);
}

FileRead ReadFileAtMost(std::string_view dosName, size_t limit, std::string& contents,
                        std::string& reason) {
  return os::ReadFileAtMost(FindFile(dosName), limit, contents, reason);
}

namespace {

// The host's side of the lock, held around the system's and until the host
// has kept the file: the page's tabs share one, and the page brings the file
// up to date under it.
class HostFileChange {
 public:
  explicit HostFileChange(const std::string& path) : path_(path) { host::FileChangeBegins(path_); }
  ~HostFileChange() { host::FileChangeEnds(path_); }
  HostFileChange(const HostFileChange&) = delete;
  HostFileChange& operator=(const HostFileChange&) = delete;

 private:
  std::string path_;
};

}  // namespace

bool RewriteFile(std::string_view dosName, size_t limit,
                 const std::function<bool(bool missing, std::string& contents)>& change,
                 std::string& error) {
  const std::string path = FindFile(dosName);
  if (!MakeFolderFor(path, error)) return false;
  const HostFileChange hostChange(path);
  std::string written;
  if (!os::ReplaceFileUnderLock(path, limit, change, written, error)) return false;
  if (!written.empty()) host::FileWritten(written);
  return true;
}

bool ReadWholeFile(std::string_view dosName, std::string& contents) {
  std::string reason;
  return ReadFileAtMost(dosName, kWholeFileLimit, contents, reason) == FileRead::Read;
}

bool WriteWholeFile(std::string_view dosName, std::string_view contents, std::string& error) {
  return RewriteFile(
      dosName, kWholeFileLimit,
      [&](bool, std::string& now) {
        now = contents;
        return true;
      },
      error);
}
