# Linux's LV2 UI window: X11 (linux/).
target_sources(varnok_lv2_ui PRIVATE linux/LV2UIWindowX11.cpp)
