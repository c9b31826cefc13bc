# Linux: audio files through libsndfile, modules loaded with dlopen, the
# thread clock from clock_gettime.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
target_sources(vst3host_audio PRIVATE AudioFile.cpp)
target_link_libraries(vst3host_audio PUBLIC PkgConfig::SNDFILE)
target_sources(vst3host_lib PRIVATE ModuleLoaderLinux.cpp ThreadClockLinux.cpp)
