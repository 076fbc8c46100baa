# The browser build (configured with emcmake): the machine, the game, the
# renderer and the web host linked into tarven.js + tarven.wasm. No SDL, no
# tests, no PNG; the asset files come from a native build (scripts/web.sh).

# ProgramEnd is thrown to end the program, so every part unwinds.
foreach(lib os machine game)
  target_compile_options(${lib} PUBLIC -fexceptions)
endforeach()
# The glyph compiler runs under Node at build time and needs the real files.
target_link_options(tarven-fontgen PRIVATE -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0)

# The picture, the parts of it that changed and the speaker's synthesis, as
# the window's.
add_library(render STATIC src/host/render/render.cpp src/host/render/presenter.cpp
            src/host/render/scale.cpp src/host/render/speaker_synth.cpp)
target_link_libraries(render PUBLIC machine)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/host/web/*.cpp)
# The page records every sitting with the recorder all hosts share.
add_library(host_web OBJECT ${WEB_SOURCES} src/sitting/recording.cpp src/sitting/script.cpp)
target_link_libraries(host_web PUBLIC machine render)

add_executable(tarven src/app/main.cpp)
target_link_libraries(tarven PRIVATE game host_web)
set_target_properties(tarven PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
target_link_options(
  tarven PRIVATE
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_IMPORTS=['tarven_web_sleep','tarven_web_file_change_begins']"
  -sMODULARIZE=1
  -sEXPORT_NAME=createTarven
  -sENVIRONMENT=web,node
  -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']"
  "-sEXPORTED_FUNCTIONS=['_main']")

# The runner under Node (node build-web/tarven-run.js SCRIPT in a game folder):
# the headless host as in the native build, the real files of the current
# folder (NODERAWFS), the process's environment and exit status. PNG shots
# are written without libpng (src/host/headless/wasm). It needs no ASYNCIFY,
# so it is built with WebAssembly's own exceptions, several times faster
# than the emulated ones the page must use; its libraries are compiled
# apart for that.
set(RUNNER_EH -fwasm-exceptions)
add_library(os_runner STATIC ${OS_SOURCES})
target_include_directories(os_runner PUBLIC src)
add_library(machine_runner STATIC ${MACHINE_SOURCES} ${FONT_SOURCE})
target_include_directories(machine_runner PUBLIC src)
target_link_libraries(machine_runner PUBLIC os_runner)
target_compile_definitions(machine_runner PUBLIC TARVEN_VERSION="${PROJECT_VERSION}")
add_library(game_runner STATIC ${GAME_SOURCES})
file(GLOB RUNNER_SOURCES CONFIGURE_DEPENDS src/host/headless/*.cpp)
list(REMOVE_ITEM RUNNER_SOURCES ${CMAKE_SOURCE_DIR}/src/host/headless/png_writer.cpp)
file(GLOB RUNNER_RENDER_SOURCES CONFIGURE_DEPENDS src/host/render/*.cpp)
add_library(host_runner OBJECT ${RUNNER_SOURCES} ${RUNNER_RENDER_SOURCES} ${SITTING_SOURCES}
            src/host/headless/wasm/png_writer.cpp)
foreach(lib os_runner machine_runner game_runner host_runner)
  target_compile_options(${lib} PUBLIC ${RUNNER_EH})
endforeach()
target_link_libraries(game_runner PUBLIC machine_runner)
target_link_libraries(host_runner PUBLIC machine_runner game_runner)

add_executable(tarven-run src/app/main.cpp)
target_link_libraries(tarven-run PRIVATE host_runner game_runner)
set_target_properties(tarven-run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
target_link_options(
  tarven-run PRIVATE
  ${RUNNER_EH}
  -sNODERAWFS=1
  -sENVIRONMENT=node
  -sWASM_ASYNC_COMPILATION=0
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  "--pre-js=${CMAKE_SOURCE_DIR}/src/host/headless/wasm/node_env.js")
