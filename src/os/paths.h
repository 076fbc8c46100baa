// UTF-8 paths as the standard library's paths. The game keeps every path as
// UTF-8 text; MinGW's library reads a narrow string in the C locale's code
// page, not as UTF-8 (while it writes path::string() as UTF-8), so a path
// made from a std::string with letters beyond ASCII names another file on
// Windows. Through here it is the same on every system.
#pragma once

#include <filesystem>
#include <string>

namespace os {

inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace os
