# Installing the game as a program of the system: the two programs, the
# three asset files, a desktop entry with its icons, AppStream metadata and
# the manual pages; and the Debian package made from them (scripts/package.sh).
include(GNUInstallDirs)

set(TARVEN_APP_ID org.tarvenrolf.TarvenRolf)
set(TARVEN_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tarven-rolf)
set(TARVEN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarven-rolf)

# An installed program knows itself by its data folder at this place beside
# its own executable; the build tree has none. Relative, so that an install
# under another prefix (cmake --install --prefix) finds it all the same.
file(RELATIVE_PATH TARVEN_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/tarven-rolf)
set_property(SOURCE src/os/game_folders_posix.cpp APPEND
             PROPERTY COMPILE_DEFINITIONS TARVEN_DATA_FROM_BIN="${TARVEN_DATA_FROM_BIN}")

# --- Icons: drawn from the game's own art, at the hicolor theme's sizes ------
set(TARVEN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TARVEN_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(TARVEN_ICONS)
foreach(size ${TARVEN_ICON_SIZES})
  list(APPEND TARVEN_ICONS ${TARVEN_ICON_DIR}/${size}x${size}/apps/${TARVEN_APP_ID}.png)
endforeach()
set(ICONGEN_ART_SOURCES ${ARTGEN_SOURCES})
list(FILTER ICONGEN_ART_SOURCES EXCLUDE REGEX "/(main|validator)\\.cpp$")
add_executable(tarven-icongen tools/artgen/icons/icongen.cpp ${ICONGEN_ART_SOURCES})
target_include_directories(tarven-icongen PRIVATE tools src)
target_link_libraries(tarven-icongen PRIVATE machine host_headless PNG::PNG)
# The Windows programs' icon (scripts/windows.sh) comes with them; the
# window game's own icon is compiled in.
set(TARVEN_WINDOW_ICON ${CMAKE_BINARY_DIR}/generated/window_icon.h)
add_custom_command(
  OUTPUT ${TARVEN_ICONS} ${CMAKE_BINARY_DIR}/icons/tarven.ico ${TARVEN_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND tarven-icongen ${TARVEN_ICON_DIR} ${TARVEN_APP_ID} ${CMAKE_BINARY_DIR}/icons/tarven.ico
          ${TARVEN_WINDOW_ICON}
  DEPENDS tarven-icongen
  COMMENT "Drawing the program's icons")
# The window shows the art's icon in its title bar and the task bar.
if(TARGET host_sdl)
  target_sources(host_sdl PRIVATE ${TARVEN_WINDOW_ICON})
  target_include_directories(host_sdl PRIVATE ${CMAKE_BINARY_DIR}/generated)
endif()

# --- Manual pages, compressed as Debian ships them ----------------------------
set(TARVEN_MAN_PAGES)
foreach(page tarven.6 tarven-run.6)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/data/man/${page} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page})
  list(APPEND TARVEN_MAN_PAGES ${out})
endforeach()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog)
add_custom_target(install-files ALL DEPENDS ${TARVEN_ICONS} ${TARVEN_MAN_PAGES}
                                            ${CMAKE_BINARY_DIR}/doc/changelog.gz)
configure_file(data/${TARVEN_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/data/${TARVEN_APP_ID}.metainfo.xml @ONLY)

# --- What is installed -------------------------------------------------------
install(TARGETS tarven-run RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${GAME_DIR}/TARVEN1.OVL ${GAME_DIR}/TARVEN2.OVL ${GAME_DIR}/TARVEN.DAT
        DESTINATION ${TARVEN_DATA_DIR})
install(FILES ${TARVEN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${TARVEN_DOC_DIR})
if(TARGET tarven)
  install(TARGETS tarven RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/${TARVEN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/data/${TARVEN_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${TARVEN_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# --- The Debian package (scripts/package.sh) ---------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarven-rolf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarven Rolf developers <developers@tarvenrolf.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "canal-digging puzzle game in the manner of the VGA PC")
# The long description, after the summary line; an empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Dig canals on a board of twelve by eight boxes so that the water from the
source at the left edge reaches the estates, around mountains, cliffs and
lakes. Each level gives one minute; six levels make a game, and the five
best totals are kept with the players' initials.

The package holds the game in a window (tarven) and a headless runner that
plays the game from a script (tarven-run).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)

# --- The installed game under test: files, validators, both programs ---------
if(TARVEN_TESTS AND TARGET tarven)
  add_test(NAME install_test COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh
                                     ${CMAKE_BINARY_DIR})
  set_tests_properties(install_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  # The README's route in a fresh clone: a whole build of its own, minutes.
  add_test(NAME readme_install_route COMMAND ${CMAKE_SOURCE_DIR}/tests/install/readme_route_test.sh
                                             ${CMAKE_SOURCE_DIR})
  set_tests_properties(readme_install_route PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1500)
endif()
