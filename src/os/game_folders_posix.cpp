// Where the game's files live on Linux: the installed data folder beside the
// executable, and the player's data folder of the XDG base directory rules.
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "os/files.h"
#include "os/game_folders.h"

// Set by the build from the install layout; the default is the usual one.
#ifndef TARVEN_DATA_FROM_BIN
#define TARVEN_DATA_FROM_BIN "../share/tarven-rolf"
#endif

namespace {

constexpr const char* kFolderName = "tarven-rolf";

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

const char* HomeFolder() {
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr ? pw->pw_dir : nullptr;
}

}  // namespace

std::string OwnDataFolder() {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  const std::string data = path.substr(0, slash + 1) + TARVEN_DATA_FROM_BIN;
  if (!os::IsFolder(data)) return "";
  char real[PATH_MAX];
  return ::realpath(data.c_str(), real) != nullptr ? std::string(real) : data;
}

std::string PlayerDataFolder() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory
  // rules say.
  const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
  if (IsAbsolute(xdgDataHome)) return std::string(xdgDataHome) + "/" + kFolderName;
  const char* home = HomeFolder();
  if (IsAbsolute(home)) return std::string(home) + "/.local/share/" + kFolderName;
  return "";
}

FolderFacts FindFolderFacts() {
  FolderFacts facts;
  facts.ownData = OwnDataFolder();
  // Only an installed program looks past the current folder; the installed
  // data folder belongs to the system, never to one player's scores.
  facts.currentHoldsAssets = facts.ownData.empty() || HoldsAssets("");
  facts.playerData = PlayerDataFolder();
  return facts;
}
