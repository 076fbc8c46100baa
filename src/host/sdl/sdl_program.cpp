// tarven: the window as a program. Its options, the recording and replay
// around the game, the window opened and closed. tarven --help tells the
// options.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "host/host.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_replay.h"
#include "machine/machine.h"
#include "machine/recording.h"
#include "os/game_folders.h"
#include "os/process.h"
#include "scoring/scoring.h"

namespace {

// The local time of day, in nanoseconds since midnight. Read once: from here
// on machine time runs on the monotonic clock, whatever the wall clock does.
int64_t LocalTimeOfDayNs() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  os::LocalTime(seconds, local);
  const int64_t sinceMidnight = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec);
  const auto subSecond = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             now.time_since_epoch() - std::chrono::seconds(seconds))
                             .count();
  return sinceMidnight * kNsPerSecond +
         (subSecond >= 0 && subSecond < kNsPerSecond ? subSecond : 0);
}

// --replay FILE plays in a folder of its own (the three asset files and the
// score file the recording starts from), so the player's score file is never
// touched; the folder goes when the program ends.
std::filesystem::path replayFolder;

// Where the program would find a file of its own, found without fixing the
// run's folders (they are chosen once, in the replay folder).
std::filesystem::path SourceOf(const std::string& name, const GameFolders& from) {
  const std::string& folder = name == ScoreFile ? from.scores : from.assets;
  const std::filesystem::path base = folder.empty() ? "." : folder;
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::filesystem::exists(base / name) ? base / name : base / lower;
}

bool EnterReplayFolder(const sdl_host::Replay& replay, std::string& error) {
  namespace fs = std::filesystem;
  static const std::string kAssets[] = {"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"};
  const GameFolders from = ChooseGameFolders(FindFolderFacts());

  std::string pattern = (fs::temp_directory_path() / "tarven-replay-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = std::string("cannot make a folder to replay in: ") + std::strerror(errno);
    return false;
  }
  replayFolder = pattern;
  std::vector<std::string> names(std::begin(kAssets), std::end(kAssets));
  if (!replay.scoreFileGiven) names.push_back(ScoreFile);
  for (const std::string& name : names) {
    const fs::path source = SourceOf(name, from);
    std::error_code failed;
    if (fs::exists(source)) fs::copy_file(source, replayFolder / name, failed);
    if (failed) {
      error = "cannot copy " + source.string() + " to replay in " + replayFolder.string();
      return false;
    }
  }
  if (replay.scoreFileGiven && !replay.scoreFileAbsent) {
    std::ofstream(replayFolder / ScoreFile, std::ios::binary) << replay.scoreFile;
  }
  std::error_code failed;
  fs::current_path(replayFolder, failed);
  if (failed) {
    error = "cannot enter " + replayFolder.string();
    return false;
  }
  return true;
}

void LeaveReplayFolder(const std::filesystem::path& home) {
  if (replayFolder.empty()) return;
  std::error_code ignored;
  std::filesystem::current_path(home, ignored);
  std::filesystem::remove_all(replayFolder, ignored);
}

// The folder the program started in, to come back to from a replay's.
std::filesystem::path home;

}  // namespace

bool host::Start(int argc, char** argv, int& status) {
  sdl_host::WindowOptions options;
  std::string out, error;
  if (status = sdl_host::ReadOptions(argc, argv, options, out, error); status >= 0) {
    std::fputs(out.c_str(), stdout);
    std::fputs(error.c_str(), stderr);
    return false;
  }
  status = 2;
  const char* recordPath = options.record ? options.recordPath.c_str() : nullptr;
  const char* replayPath = options.replay ? options.replayPath.c_str() : nullptr;
  // Both refused before the window opens.
  sdl_host::Replay replay;
  if (replayPath != nullptr && !sdl_host::ReadReplay(replayPath, replay, error)) {
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    return false;
  }
  if (recordPath != nullptr && !recording::OpenFile(recordPath, error)) {
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    return false;
  }
  home = std::filesystem::current_path();
  if (replayPath != nullptr && !EnterReplayFolder(replay, error)) {
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    LeaveReplayFolder(home);
    return false;
  }
  if (!sdl_host::Open(options, error)) {
    LeaveReplayFolder(home);
    std::fprintf(stderr, "tarven: %s\n", error.c_str());
    status = 1;
    return false;
  }
  // Machine time started inside Open (opening the sound device may take a
  // while): the time of day at machine time 0 is now less what has passed,
  // in whole hundredths, as a recording gives it.
  constexpr int64_t kDayNs = 24LL * 3600 * kNsPerSecond;
  constexpr int64_t kHundredthNs = kNsPerSecond / 100;
  const int64_t startNs = ((LocalTimeOfDayNs() - sdl_host::Elapsed()) % kDayNs + kDayNs) % kDayNs;
  M.timeOfDayAtStartNs =
      replay.clockGiven ? replay.timeOfDayAtStartNs : startNs - startNs % kHundredthNs;
  if (recordPath != nullptr) recording::StartHere(ScoreFile, recording::FileSink);
  if (replayPath != nullptr) sdl_host::StartReplay(std::move(replay.items));
  return true;
}

int host::Finish(int status) {
  recording::Finish("the program ended with status " + std::to_string(status), true);
  sdl_host::Close();
  LeaveReplayFolder(home);
  recording::CloseFile();
  return status;
}
