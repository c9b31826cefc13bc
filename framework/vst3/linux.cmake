# Linux's side of the VST 3 binding: the module file found with dladdr, the
# editor view on X11, served by the host's run loop.
target_link_libraries(vst3sdk PUBLIC pthread)
target_sources(varnok_vst3 PRIVATE
  linux/ModulePathLinux.cpp
  linux/RunLoopBridge.cpp
  linux/ViewPlatformX11.cpp)
