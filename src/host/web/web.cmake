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
