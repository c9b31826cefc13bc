# Linux's side of the CLAP binding: the editor as an X11 child window, served
# by the host's timers (timer-support).
target_sources(varnok_clap PRIVATE
  linux/ClapGuiX11.cpp
  linux/ClapTimerRunLoop.cpp)
