// Windows speaks UTF-16; the game's paths and messages are UTF-8.
// (utf16_win32.cpp; Windows only.)
#pragma once

#include <string>

namespace os {

std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
// The system's own words for an error code, without the closing full stop.
std::string SystemMessage(unsigned long error);

}  // namespace os
