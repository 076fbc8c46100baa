// The program's version, shown by --version.
#pragma once

constexpr const char* kTarvenVersion = "1.0";
