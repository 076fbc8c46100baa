// Where the game's files live on Windows: the unpacked zip is the game's own
// folder (the executable's, holding the assets); the score file stays there
// when the player may write in it, else it goes to %APPDATA%\tarven-rolf (a
// zip unpacked under Program Files still keeps its scores).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "os/files.h"
#include "os/game_folders.h"
#include "os/utf16.h"

namespace {

constexpr const char* kFolderName = "tarven-rolf";

std::string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? "" : os::Narrow(path.substr(0, at));
}

// Whether two paths name the same folder, whatever their spelling (case,
// short names, links).
bool SameFolder(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2]{};
  const std::string paths[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    HANDLE h = CreateFileW(os::Wide(paths[i]).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info[i]) != 0;
    CloseHandle(h);
    if (!ok) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Whether the player may make files in the folder: tried with a file that
// goes again when closed.
bool TakesNewFiles(const std::string& folder) {
  const std::string probe =
      os::InFolder(folder, "tarven-probe-" + std::to_string(GetCurrentProcessId()));
  HANDLE h = CreateFileW(
      os::Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         path.rfind("\\\\", 0) == 0;
}

}  // namespace

std::string OwnDataFolder() {
  const std::string folder = ExecutableFolder();
  return !folder.empty() && HoldsAssets(folder) ? folder : "";
}

std::string PlayerDataFolder() {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  const std::string folder = appData != nullptr ? os::Narrow(appData) : "";
  return IsAbsolute(folder) ? os::InFolder(folder, kFolderName) : "";
}

FolderFacts FindFolderFacts() {
  FolderFacts facts;
  facts.ownData = OwnDataFolder();
  // Started in another game folder (a test's, a copy), that one is played;
  // started in the game's own folder, its rule for the score file holds.
  facts.currentHoldsAssets =
      HoldsAssets("") && (facts.ownData.empty() || !SameFolder(".", facts.ownData));
  facts.ownDataTakesScores = !facts.ownData.empty() && TakesNewFiles(facts.ownData);
  facts.playerData = PlayerDataFolder();
  return facts;
}
