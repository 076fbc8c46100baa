// Folders of a process's own in the system's temporary folder: made private,
// named after the process, and cleared away by a later start when the
// process that made one is gone (killed, its display lost).
#pragma once

#include <filesystem>
#include <string>

// Makes "TEMP/PREFIX-PID-XXXXXX", readable by its owner only. False with a
// reason that names the temporary folder (a TMPDIR that is no folder, say).
bool MakeOwnTemporaryFolder(const std::string& prefix, std::string& path, std::string& error);

// Removes the folders PREFIX-PID-* of the temporary folder whose process has
// ended. Another user's, a live process's, links and anything else stay.
void RemoveOrphanedTemporaryFolders(const std::string& prefix);

// What each system gives (temp_folders_posix.cpp, temp_folders_win32.cpp).
namespace os_temp {
unsigned long ThisProcess();
// True only when the process has certainly ended; a process that may not be
// asked counts as alive.
bool ProcessEnded(unsigned long pid);
// A folder (not a link to one) that belongs to this user.
bool IsOwnFolder(const std::filesystem::path& path);
// Makes `stem` followed by six letters of its own, private to its owner.
bool MakeUniqueFolder(const std::filesystem::path& stem, std::string& path, std::string& error);
}  // namespace os_temp
