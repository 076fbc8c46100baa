// Where the game's files live: the choice, the same on every system, from
// the facts each system finds in its own way.
#include "os/game_folders.h"

#include <optional>

#include "os/files.h"
#include "os/game_files.h"

namespace {

bool IsAssetName(std::string_view name) {
  for (std::string_view asset : kAssetFiles)
    if (SameDosName(name, asset)) return true;
  return false;
}

}  // namespace

GameFolders ChooseGameFolders(const FolderFacts& facts) {
  if (facts.currentHoldsAssets || facts.ownData.empty()) return {};
  // With no data folder at all the score file stays in the current folder.
  return {facts.ownData, facts.ownDataTakesScores ? facts.ownData : facts.playerData};
}

bool HoldsAssets(const std::string& folder) {
  for (std::string_view asset : kAssetFiles)
    if (!os::IsFile(os::CaseBlindMatch(os::InFolder(folder, std::string(asset))))) return false;
  return true;
}

const GameFolders& CurrentGameFolders() {
  static std::optional<GameFolders> chosen;
  if (!chosen) chosen = ChooseGameFolders(FindFolderFacts());
  return *chosen;
}

std::string GameFilePath(std::string_view dosName) {
  const std::string name(dosName);
  if (name.find('/') != std::string::npos) return name;
  const GameFolders& folders = CurrentGameFolders();
  if (IsAssetName(name)) return os::InFolder(folders.assets, name);
  if (SameDosName(name, kScoreFile)) return os::InFolder(folders.scores, name);
  return name;
}

bool MakeFolderFor(const std::string& path, std::string& error) {
  const std::string& scores = CurrentGameFolders().scores;
  const std::string inside = os::InFolder(scores, "");
  if (scores.empty() || path.compare(0, inside.size(), inside) != 0) return true;
  return os::MakePrivateFolder(scores, error);
}
