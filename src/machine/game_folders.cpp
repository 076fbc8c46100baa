// Where the game's files live: the current folder, or, for an installed
// program, its data folder and the player's data folder.
#include "machine/game_folders.h"

#include <dirent.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

// Set by the build from the install layout; the default is the usual one.
#ifndef TARVEN_DATA_FROM_BIN
#define TARVEN_DATA_FROM_BIN "../share/tarven-rolf"
#endif

namespace {

constexpr const char* kAssetNames[] = {"TARVEN1.OVL", "TARVEN2.OVL", "TARVEN.DAT"};
constexpr const char* kScoreName = "TARVROL.SCR";
constexpr const char* kFolderName = "tarven-rolf";

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

bool IsAssetName(std::string_view name) {
  for (const char* asset : kAssetNames)
    if (name.size() == std::strlen(asset) && ::strncasecmp(name.data(), asset, name.size()) == 0)
      return true;
  return false;
}

bool IsScoreName(std::string_view name) {
  return name.size() == std::strlen(kScoreName) &&
         ::strncasecmp(name.data(), kScoreName, name.size()) == 0;
}

// The three asset files in the current folder, in any case, as the file
// probe finds them.
bool CurrentFolderHoldsAssets() {
  bool found[3] = {false, false, false};
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    for (int i = 0; i < 3; ++i) {
      struct stat st {};
      if (::strcasecmp(entry->d_name, kAssetNames[i]) == 0 && ::stat(entry->d_name, &st) == 0 &&
          !S_ISDIR(st.st_mode)) {
        found[i] = true;
      }
    }
  }
  ::closedir(dir);
  return found[0] && found[1] && found[2];
}

const char* HomeFolder() {
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr ? pw->pw_dir : nullptr;
}

}  // namespace

GameFolders ChooseGameFolders(bool currentHoldsAssets, const std::string& installedData,
                              const char* xdgDataHome, const char* home) {
  if (currentHoldsAssets || installedData.empty()) return {};
  GameFolders folders;
  folders.assets = installedData;
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory
  // rules say. With no home at all the score file stays in the current folder.
  if (IsAbsolute(xdgDataHome)) {
    folders.scores = std::string(xdgDataHome) + "/" + kFolderName;
  } else if (IsAbsolute(home)) {
    folders.scores = std::string(home) + "/.local/share/" + kFolderName;
  }
  return folders;
}

std::string InstalledDataFolder() {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  const std::string data = path.substr(0, slash + 1) + TARVEN_DATA_FROM_BIN;
  if (!IsFolder(data)) return "";
  char real[PATH_MAX];
  return ::realpath(data.c_str(), real) != nullptr ? std::string(real) : data;
}

const GameFolders& CurrentGameFolders() {
  static std::optional<GameFolders> chosen;
  if (!chosen) {
    const std::string installed = InstalledDataFolder();
    // Only an installed program looks past the current folder.
    const bool current = installed.empty() || CurrentFolderHoldsAssets();
    chosen = ChooseGameFolders(current, installed, std::getenv("XDG_DATA_HOME"), HomeFolder());
  }
  return *chosen;
}

std::string GameFilePath(std::string_view dosName) {
  const std::string name(dosName);
  if (name.find('/') != std::string::npos) return name;
  const GameFolders& folders = CurrentGameFolders();
  if (IsAssetName(name) && !folders.assets.empty()) return folders.assets + "/" + name;
  if (IsScoreName(name) && !folders.scores.empty()) return folders.scores + "/" + name;
  return name;
}

bool MakePrivateFolder(const std::string& folder, std::string& error) {
  if (folder.empty() || IsFolder(folder)) return true;
  // Each missing folder on the way, private to the player.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && !IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0) {
      error = part + ": " + (errno == EEXIST ? "not a folder" : std::strerror(errno));
      return false;
    }
    if (slash == std::string::npos) break;
  }
  return true;
}

bool MakeFolderFor(const std::string& path, std::string& error) {
  const std::string& scores = CurrentGameFolders().scores;
  if (scores.empty() || path.compare(0, scores.size() + 1, scores + "/") != 0) return true;
  return MakePrivateFolder(scores, error);
}
