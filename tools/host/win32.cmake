# Windows (no libsndfile there): WAV files read and written here, modules
# loaded with LoadLibrary, the C++ runtime linked in.
target_sources(vst3host_audio PRIVATE AudioFileWav.cpp)
target_sources(vst3host_lib PRIVATE ModuleLoaderWindows.cpp ThreadClockWindows.cpp)
target_link_options(vst3host PRIVATE -static -static-libgcc -static-libstdc++)
