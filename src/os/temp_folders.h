// Folders of a process's own in the system's temporary folder: made private,
// named after the process, and cleared away by a later start when the
// process that made one is gone (killed, its display lost).
#pragma once

#include <string>

// Makes "TEMP/PREFIX-PID-XXXXXX", readable by its owner only. False with a
// reason that names the temporary folder (a TMPDIR that is no folder, say).
bool MakeOwnTemporaryFolder(const std::string& prefix, std::string& path, std::string& error);

// Removes the folders PREFIX-PID-* of the temporary folder whose process has
// ended. Another user's, a live process's, links and anything else stay.
void RemoveOrphanedTemporaryFolders(const std::string& prefix);
