# Windows' side of the VST 3 binding: the module handle from DllMain, the
# editor view on a Win32 window (no host run loop).
# funknown.cpp makes GUIDs with CoCreateGuid.
target_link_libraries(vst3sdk PUBLIC ole32)
target_sources(varnok_vst3 PRIVATE
  win32/ModulePathWin32.cpp
  win32/ViewPlatformWin32.cpp)
