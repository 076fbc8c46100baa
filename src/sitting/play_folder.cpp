/*
 * Builds a throwaway folder for a sitting, fills it with the game's asset files and a score file,
 * and makes it the current folder; LeavePlayFolder undoes both. The two share home and playFolder:
 * home is captured before anything else, and an empty playFolder means there is nothing to leave,
 * so LeavePlayFolder may be called more than once. Every failure after the folder is made goes
 * through LeavePlayFolder, so a failed entry removes its partial copy.
 */
#include "sitting/play_folder.h"

#include <filesystem>
#include <fstream>

#include "machine/machine.h"
#include "os/files.h"
#include "os/game_files.h"
#include "os/game_folders.h"
#include "os/paths.h"
#include "os/temp_folders.h"

namespace fs = std::filesystem;

namespace sitting {
namespace {

constexpr const char* kPrefix = "tarven-play";

std::string playFolder;
fs::path home;

// A game file in `folder` in any case, as the file probe finds it; "" when
// there is none.
fs::path FindIn(const std::string& folder, const std::string& name) {
  // An empty folder stands for the current one, so the bare name is probed.
  const std::string found = os::CaseBlindMatch(folder.empty() ? name : folder + "/" + name);
  return os::IsFile(found) ? os::PathFromUtf8(found) : fs::path();
}

bool Copy(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code failed;
  // A FIFO or a device would hang the copy or never end.
  if (!fs::is_regular_file(from, failed)) {
    error = "cannot copy " + from.string() + ": not a regular file";
    return false;
  }
  // Sizes above kWholeFileLimit are refused before any bytes are read.
  if (fs::file_size(from, failed) > kWholeFileLimit) {
    error = "cannot copy " + from.string() + ": larger than any file of the game";
    return false;
  }
  fs::copy_file(from, to, failed);
  if (failed) {
    error = "cannot copy " + from.string() + " (" + failed.message() + ")";
    return false;
  }
  return true;
}

bool Fill(const Preamble& preamble, const GameFolders& from, std::string& error) {
  const fs::path into = os::PathFromUtf8(playFolder);
  for (const char* asset : kAssetFiles) {
    const fs::path source = FindIn(from.assets, asset);
    // A missing asset is the game's to report, on its own screen.
    if (!source.empty() && !Copy(source, into / asset, error)) return false;
  }
  if (preamble.scoreFileGiven) {
    // With 'score-file none', the folder gets no score file at all, so the game starts as it would
    // with none.
    if (preamble.scoreFileAbsent) return true;
    std::ofstream out(into / kScoreFile, std::ios::binary);
    out.write(preamble.scoreFile.data(), static_cast<std::streamsize>(preamble.scoreFile.size()));
    out.close();
    // Tested after close, so an error while flushing the last bytes is caught as well.
    if (!out) error = "cannot write the score file to play with in " + playFolder;
    return static_cast<bool>(out);
  }
  // No score file given: the player's own, as the game would read it.
  const fs::path own = FindIn(from.scores, kScoreFile);
  if (own.empty()) return true;
  if (!Copy(own, into / kScoreFile, error)) {
    error += " (a sitting without a score-file line plays with a copy of the player's)";
    return false;
  }
  return true;
}

}  // namespace

bool EnterPlayFolder(const Preamble& preamble, std::string& error) {
  std::error_code failed;
  home = fs::current_path(failed);
  if (failed) {
    error = "the current folder cannot be used (" + failed.message() + ")";
    return false;
  }
  RemoveOrphanedTemporaryFolders(kPrefix);
  const GameFolders from = ChooseGameFolders(FindFolderFacts());
  if (!MakeOwnTemporaryFolder(kPrefix, playFolder, error)) return false;
  if (!Fill(preamble, from, error)) {
    // Removes the partly filled copy before reporting.
    LeavePlayFolder();
    return false;
  }
  fs::current_path(os::PathFromUtf8(playFolder), failed);
  if (failed) {
    error = "cannot enter " + playFolder + " (" + failed.message() + ")";
    LeavePlayFolder();
    return false;
  }
  return true;
}

void LeavePlayFolder() {
  if (playFolder.empty()) return;
  std::error_code ignored;
  // Returning home first moves the current folder out of the copy before the copy is removed.
  fs::current_path(home, ignored);
  fs::remove_all(os::PathFromUtf8(playFolder), ignored);
  // Cleared so that a second call does nothing and PlayFolder reports no copy.
  playFolder.clear();
}

const std::string& PlayFolder() {
  return playFolder;
}

}  // namespace sitting
