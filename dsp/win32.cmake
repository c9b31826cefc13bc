# Windows (MinGW-w64): 10 to a power by a shorter path to MinGW-w64's pow
# bits. GCC for 64-bit Windows takes the stack for 16-byte aligned only, yet
# may spill a 32- or 64-byte register with an aligned move, which faults on a
# stack 16 bytes off a 32- or 64-byte boundary: the assembler encodes every
# aligned vector move of the wide forms as the unaligned one (as fast on
# aligned data); tests/windows checks the DLL for aligned wide moves.
target_sources(varnok_dsp PRIVATE win32/PowerOfTenMinGW.cpp)
set(VARNOK_WIDE_VECTOR_FLAGS -Wa,-muse-unaligned-vector-move)
