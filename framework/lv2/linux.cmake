# Linux's LV2 UI window: X11 (linux/).
target_sources(varnok_lv2 PRIVATE linux/LV2UIClassX11.cpp)
target_sources(varnok_lv2_ui PRIVATE linux/LV2UIWindowX11.cpp)
