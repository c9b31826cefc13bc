# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compiler
# and the arm64 libraries installed beside the host's (multiarch):
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Build-time tools and tests run through qemu-user (the emulator below); it
# finds the target's loader and libraries in the multiarch folders of /, so
# it is given no -L (the cross compiler's own libc copy under
# /usr/aarch64-linux-gnu is a different revision from libc6:arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${_triple})
# GCC notes where GCC 10 changed how some structures are passed; everything
# here is built by one compiler.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
set(PKG_CONFIG_EXECUTABLE ${_triple}-pkg-config CACHE FILEPATH "pkg-config for the target")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

find_program(VARNOK_QEMU qemu-aarch64)
if(VARNOK_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNOK_QEMU})
endif()
