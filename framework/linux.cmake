# Linux's hosts also load LV2 plug-ins.
add_subdirectory(lv2)
