# Windows' side of the CLAP binding: the editor as a Win32 child window with
# the window's own timer.
target_sources(varnok_clap PRIVATE win32/ClapGuiWin32.cpp)
