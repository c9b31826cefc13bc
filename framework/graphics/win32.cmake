# Windows' editor window: Win32 and GDI (win32/).
target_sources(varnok_graphics PRIVATE
  win32/IGraphicsWin.cpp
  win32/Win32EditorWindow.cpp
  win32/Win32Input.cpp)
target_link_libraries(varnok_graphics PUBLIC user32 gdi32)
