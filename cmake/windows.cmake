# The Windows build (cross-built with MinGW-w64 by scripts/windows.sh): the
# two programs with their icon, version and manifest, and the unit tests of
# the Windows files, run under wine. The asset files and the icon are drawn
# by this machine's own build (TARVEN_ICON).
set(TARVEN_ICON "" CACHE FILEPATH "the programs' icon (.ico), drawn by a native tarven-icongen")
if(NOT TARVEN_ICON)
  message(FATAL_ERROR "TARVEN_ICON: give the .ico a native build drew (scripts/windows.sh does)")
endif()

# The window's own icon, drawn by the same native build as the .ico.
get_filename_component(TARVEN_NATIVE_ICONS ${TARVEN_ICON} DIRECTORY)
if(TARGET host_sdl)
  target_include_directories(host_sdl PRIVATE ${TARVEN_NATIVE_ICONS}/../generated)
endif()

# Four numbers for Windows' version fields.
set(TARVEN_VERSION_PARTS ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(part PATCH TWEAK)
  if(PROJECT_VERSION_${part})
    list(APPEND TARVEN_VERSION_PARTS ${PROJECT_VERSION_${part}})
  else()
    list(APPEND TARVEN_VERSION_PARTS 0)
  endif()
endforeach()
list(JOIN TARVEN_VERSION_PARTS "," TARVEN_VERSION_COMMAS)
list(JOIN TARVEN_VERSION_PARTS "." TARVEN_VERSION_4)

function(tarven_windows_program target description)
  set(TARVEN_PROGRAM ${target})
  set(TARVEN_DESCRIPTION ${description})
  set(TARVEN_MANIFEST ${CMAKE_BINARY_DIR}/windows/${target}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/tarven.manifest.in ${TARVEN_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/tarven.rc.in
                 ${CMAKE_BINARY_DIR}/windows/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  set_property(SOURCE ${CMAKE_BINARY_DIR}/windows/${target}.rc APPEND
               PROPERTY OBJECT_DEPENDS ${TARVEN_ICON} ${TARVEN_MANIFEST})
  # A player has no MinGW: the C and C++ libraries and the threads go into
  # the program (SDL2.dll stays beside it).
  target_link_options(${target} PRIVATE -static)
endfunction()

tarven_windows_program(tarven-run "Tarven Rolf headless runner")
if(TARGET tarven)
  tarven_windows_program(tarven "Tarven Rolf")
  # A window program: no console opens beside it.
  set_target_properties(tarven PROPERTIES WIN32_EXECUTABLE ON)
endif()

# The unit tests of the system's files, on Windows' own calls, with
# GoogleTest built from Debian's sources.
set(TARVEN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (googletest package)")
if(EXISTS ${TARVEN_GTEST_SOURCE}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TARVEN_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
  # Not our code: its warnings are not ours to fix.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  file(GLOB OS_TEST_SOURCES CONFIGURE_DEPENDS tests/os/*.cpp)
  list(FILTER OS_TEST_SOURCES EXCLUDE REGEX "_posix_test\\.cpp$")
  add_executable(os_tests ${OS_TEST_SOURCES})
  target_link_libraries(os_tests PRIVATE os gtest gtest_main)
  target_link_options(os_tests PRIVATE -static)
  set_target_properties(os_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
