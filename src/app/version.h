// The program's version, shown by --version: the project's, from the build
// (CMakeLists.txt, project VERSION). The changelog and the metainfo name it
// in their latest entries; the install test holds them to it.
#pragma once

#ifndef TARVEN_VERSION
#error "TARVEN_VERSION comes from the build"
#endif

constexpr const char* kTarvenVersion = TARVEN_VERSION;
