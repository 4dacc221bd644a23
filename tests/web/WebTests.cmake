# Tests of the web build.
#   - The engine's unit tests (tests/engine, no GL) compiled to wasm and run under node,
#     so that the engine is checked on the web's C++ library; GoogleTest is built from
#     the system's sources. Label `wasm-node`.
#   - The page in headless Chromium (tests/web/page-test.mjs), label `web`.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

set(PEBBLE_TEST_DEFINITIONS
  PEBBLE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
  PEBBLE_RESOURCE_DIR="${PEBBLE_RESOURCE_DIR}"
  PEBBLE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")

file(GLOB_RECURSE engine_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp)
file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
add_executable(engine-tests-wasm ${engine_test_sources} ${support_sources})
target_include_directories(engine-tests-wasm PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(engine-tests-wasm PRIVATE ${PEBBLE_TEST_DEFINITIONS})
target_link_libraries(engine-tests-wasm PRIVATE pebble-engine PkgConfig::ZLIB GTest::gtest GTest::gmock)
# The tests read their fixtures from the real file system, as on the desktop.
target_link_options(engine-tests-wasm PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node)
add_dependencies(engine-tests-wasm pebble-resources)
# Node's file system under emscripten makes a plain file for mkfifo, so the test of a
# FIFO's refusal cannot set up its case there.
gtest_discover_tests(engine-tests-wasm DISCOVERY_TIMEOUT 120 PROPERTIES LABELS wasm-node
  TEST_FILTER "-FileUtilsTest.OnlyRegularFilesUnderTheLimitAreRead")

# Node 20 has its WebSocket behind a flag (22 has it always); without one the test takes
# Debian's node-ws.
find_program(PEBBLE_NODE_TEST NAMES node nodejs REQUIRED)
execute_process(COMMAND ${PEBBLE_NODE_TEST} --experimental-websocket -e 0 RESULT_VARIABLE no_websocket_flag
                OUTPUT_QUIET ERROR_QUIET)
set(websocket_flag)
if(no_websocket_flag EQUAL 0)
  set(websocket_flag --experimental-websocket)
endif()
add_test(NAME web-page
  COMMAND ${PEBBLE_NODE_TEST} ${websocket_flag} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/page-test.mjs)
set_tests_properties(web-page PROPERTIES
  LABELS web
  TIMEOUT 600
  # Alone, so that the browser's frames are not starved by the other tests.
  RUN_SERIAL ON
  ENVIRONMENT "NODE_PATH=/usr/share/nodejs;PEBBLE_WEB_DIR=${CMAKE_BINARY_DIR};PEBBLE_WEB_OUT=${CMAKE_BINARY_DIR}/web-test;PEBBLE_DESKTOP=${PEBBLE_NATIVE_BUILD_DIR}/bin/pebble-hoppers")
