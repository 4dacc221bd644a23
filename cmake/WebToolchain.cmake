# Toolchain of the web build: emscripten's own, with node as the emulator that runs the
# wasm tests. Node's built-in fetch is switched off because emscripten's loader takes it
# for a browser's and then fails to read the .wasm file from disk.
set(PEBBLE_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN_ROOT}")
if(NOT PEBBLE_EMSCRIPTEN_ROOT)
  set(PEBBLE_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
if(NOT EXISTS ${PEBBLE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  message(FATAL_ERROR "emscripten is not installed in ${PEBBLE_EMSCRIPTEN_ROOT}: run tools/install-web-deps")
endif()
find_program(PEBBLE_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PEBBLE_NODE};--no-experimental-fetch" CACHE STRING "Runs the wasm programs")
include(${PEBBLE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
