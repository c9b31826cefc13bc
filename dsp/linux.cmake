# Linux: 10 to a power is glibc's pow itself.
target_sources(varnok_dsp PRIVATE PowerOfTen.cpp)
