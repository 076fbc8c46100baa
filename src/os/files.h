// The operating system's side of the game's files: a bounded read, and a
// replace that a crash or a second copy of the game cannot tear. Paths here
// are the system's own (UTF-8 on every system); which file a DOS name means
// is the machine's business (machine/files.cpp, os/game_folders.h).
//
// One file per system implements it (files_posix.cpp, files_win32.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace os {

enum class FileRead { Read, Missing, Refused };

// "" when `path` is a regular file that can be opened for reading, shared
// with other programs; else the reason ("No such file or directory",
// "Permission denied", "not a regular file"). Never waits on a FIFO or a
// device.
std::string WhyUnreadable(const std::string& path);

// Reads a regular file of at most `limit` bytes, never blocking and never
// reading without bound. `reason` says why when it is missing or refused.
FileRead ReadFileAtMost(const std::string& path, size_t limit, std::string& contents,
                        std::string& reason);

// `path` when it names a regular file; else the path of a regular file in the
// same folder whose name differs only in case, when there is one; else `path`.
std::string CaseBlindMatch(const std::string& path);

// The path of `name` inside `folder` ("" for the current folder), with the
// system's own separator.
std::string InFolder(const std::string& folder, const std::string& name);

// True when something other than a folder is at `path` (a file the probe
// then judges), and when `path` is a folder.
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);

// Creates the folder and its missing parents, private to the player. False
// with a reason when one cannot be made (a file in the way, no right).
bool MakePrivateFolder(const std::string& folder, std::string& error);

// Reads the file and replaces it with what `change` makes of its contents,
// under a lock every copy of the game takes. `change` gets the old contents
// (missing = true and empty when there is no file) and returns false to leave
// the file alone. A file that ReadFileAtMost would refuse is never written
// over. The new contents reach the disk before they take the old file's
// place, so a crash leaves the old contents or the new ones.
//
// `written` is the path of the file replaced ("" when `change` left it);
// false with the path and the reason in `error` when it cannot be done.
bool ReplaceFileUnderLock(const std::string& path, size_t limit,
                          const std::function<bool(bool missing, std::string& contents)>& change,
                          std::string& written, std::string& error);

}  // namespace os
