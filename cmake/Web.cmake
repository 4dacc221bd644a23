# The web build (the `web` preset, emscripten): what differs from the desktop's set-up.
#   - The libraries come from the wasm prefix tools/build-web-deps fills; their pkg-config
#     files stand in for the system's.
#   - GL is the browser's WebGL 2; there is no EGL and no SDL (the web host in
#     engine/host/web replaces the desktop's window, input and audio).
#   - The engine and the game link statically into the page.
#   - The art is made by the desktop build (its tools must run on this machine) and
#     copied into this build's Resources (cmake/WebResources.cmake).

set(PEBBLE_WEB_DEPS_PREFIX ${PROJECT_SOURCE_DIR}/build/web-deps/prefix CACHE PATH
    "Prefix holding the libraries built for WebAssembly (tools/build-web-deps)")
if(NOT EXISTS ${PEBBLE_WEB_DEPS_PREFIX}/lib/pkgconfig/harfbuzz.pc)
  message(FATAL_ERROR "no wasm libraries in ${PEBBLE_WEB_DEPS_PREFIX}: run tools/build-web-deps")
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${PEBBLE_WEB_DEPS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The prefix lies outside emscripten's sysroot, where the toolchain alone would look.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)

set(PEBBLE_LIBRARY_TYPE STATIC)

# Exceptions are thrown and caught by the engine (a failed allocation); WebAssembly's own
# exception handling keeps that cheap.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# WebGL 2 maps no buffers: the web host answers those calls (WebGlBufferMapping.cpp).
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::EGL INTERFACE IMPORTED)

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE ${PEBBLE_WEB_DEPS_PREFIX}/include)

# The desktop build whose art this build copies.
set(PEBBLE_NATIVE_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/release CACHE PATH
    "Desktop build (configured) that makes the art for the web build")
set(PEBBLE_WEB_RESOURCE_STAMP ${CMAKE_BINARY_DIR}/resources.list)
add_custom_target(pebble-resources ALL
  COMMAND ${CMAKE_COMMAND} -DNATIVE=${PEBBLE_NATIVE_BUILD_DIR} -DDEST=${PEBBLE_RESOURCE_DIR}
          -DSTAMP=${PEBBLE_WEB_RESOURCE_STAMP} -P ${CMAKE_CURRENT_LIST_DIR}/WebResources.cmake
  BYPRODUCTS ${PEBBLE_WEB_RESOURCE_STAMP}
  COMMENT "Bringing ${PEBBLE_RESOURCE_DIR} up to date from ${PEBBLE_NATIVE_BUILD_DIR}"
  VERBATIM)
