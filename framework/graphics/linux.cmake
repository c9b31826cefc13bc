# Linux's editor window: X11 (x11/).
find_package(X11 REQUIRED)
target_sources(varnok_graphics PRIVATE
  x11/IGraphicsLinux.cpp
  x11/X11EditorWindow.cpp
  x11/X11ErrorTrap.cpp
  x11/X11Input.cpp)
target_link_libraries(varnok_graphics PUBLIC X11::X11)
