# The browser build (configured with emcmake): the machine, the game, the
# renderer and the web host linked into tarven.js + tarven.wasm. No SDL, no
# tests, no PNG; the asset files come from a native build (scripts/web.sh).

# ProgramEnd is thrown to end the program, so every part unwinds.
foreach(lib machine game)
  target_compile_options(${lib} PUBLIC -fexceptions)
endforeach()
# The glyph compiler runs under Node at build time and needs the real files.
target_link_options(tarven-fontgen PRIVATE -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0)

# The speaker synthesizer is the SDL host's; the page plays tones with WebAudio.
add_library(render STATIC src/host/render/render.cpp)
target_link_libraries(render PUBLIC machine)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/host/web/*.cpp)
add_library(host_web STATIC ${WEB_SOURCES})
target_link_libraries(host_web PUBLIC machine render)

add_executable(tarven src/app/tarven_web.cpp)
target_link_libraries(tarven PRIVATE game host_web)
set_target_properties(tarven PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
target_link_options(
  tarven PRIVATE
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_IMPORTS=['tarven_web_sleep']"
  -sMODULARIZE=1
  -sEXPORT_NAME=createTarven
  -sENVIRONMENT=web,node
  -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  "-sEXPORTED_FUNCTIONS=['_main']")

# The runner under Node (node build-web/tarven-run.js SCRIPT in a game folder):
# the headless host as in the native build, the real files of the current
# folder (NODERAWFS), the process's environment and exit status. PNG shots
# are written without libpng (src/host/headless/wasm).
add_library(script STATIC src/host/headless/script.cpp)
target_link_libraries(script PUBLIC machine)
file(GLOB RUNNER_SOURCES CONFIGURE_DEPENDS src/host/headless/*.cpp)
list(REMOVE_ITEM RUNNER_SOURCES ${CMAKE_SOURCE_DIR}/src/host/headless/script.cpp
     ${CMAKE_SOURCE_DIR}/src/host/headless/png_writer.cpp)
add_library(host_headless STATIC ${RUNNER_SOURCES} src/host/headless/wasm/png_writer.cpp)
target_link_libraries(host_headless PUBLIC machine render script game)

add_executable(tarven-run src/app/tarven_run.cpp)
target_link_libraries(tarven-run PRIVATE game host_headless)
set_target_properties(tarven-run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
target_link_options(
  tarven-run PRIVATE
  -fexceptions
  -sNODERAWFS=1
  -sENVIRONMENT=node
  -sWASM_ASYNC_COMPILATION=0
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  "--pre-js=${CMAKE_SOURCE_DIR}/src/host/headless/wasm/node_env.js")
