# Windows' tools and tests (included by the top CMakeLists.txt). The
# command-line host alone: the other tools draw with cairo or need the Linux
# module. The tests are those of tests/windows, run under Wine; the
# benchmarks run on Linux.
add_subdirectory(tools/host)
if(VARNOK_TESTS)
  # No MinGW googletest in Debian: its source copy, built for the target.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)
  add_subdirectory(tests/windows)
endif()
