# Cross-building for 64-bit Windows with Debian's MinGW-w64 (scripts/windows.sh).
# The posix thread model: std::thread and std::mutex need it in GCC 12.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARVEN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVEN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVEN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVEN_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TARVEN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
