# Cross build for 64-bit ARM Linux (the phone's CPU) with Debian's g++-aarch64-linux-gnu,
# against the sysroot that tools/make-arm64-sysroot unpacks from Debian's arm64 packages.
# Programs built here (tests, test discovery, the asset packer during the build) run
# through qemu-aarch64 in user mode with the sysroot as its library prefix.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(PEBBLE_ARM64_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build/arm64-sysroot" CACHE PATH
    "Unpacked Debian arm64 packages (tools/make-arm64-sysroot)")
get_filename_component(PEBBLE_ARM64_SYSROOT "${PEBBLE_ARM64_SYSROOT}" ABSOLUTE)
if(NOT EXISTS "${PEBBLE_ARM64_SYSROOT}/.pebble-sysroot")
  message(FATAL_ERROR "no arm64 sysroot at ${PEBBLE_ARM64_SYSROOT}: run tools/make-arm64-sysroot first")
endif()

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${PEBBLE_ARM64_SYSROOT}")
# ARM has fused multiply-add; GCC would fuse a*b+c wherever it can, and a run would then
# round differently from the same run on x86-64. Keeping every operation separately
# rounded makes both CPUs play the same game, frame for frame.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")
# CMake learns the compiler's own include folders from test compiles. Through a compiler
# launcher (ccache with a base_dir) the sysroot reaches the compiler as a relative path,
# CMake then places those folders wrongly, passes the sysroot's /usr/include as -isystem
# and so breaks the C++ headers' include order. Test compiles therefore go straight to
# the compiler; the build itself keeps the launcher.
get_property(pebble_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(pebble_in_try_compile)
  set(CMAKE_C_COMPILER_LAUNCHER "")
  set(CMAKE_CXX_COMPILER_LAUNCHER "")
endif()

# Libraries, headers and package files come from the sysroot only; build tools
# (rsvg-convert, ninja) from the host.
set(CMAKE_FIND_ROOT_PATH "${PEBBLE_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${PEBBLE_ARM64_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${PEBBLE_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${PEBBLE_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(PEBBLE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PEBBLE_QEMU_AARCH64};-L;${PEBBLE_ARM64_SYSROOT}")
