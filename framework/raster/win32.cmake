# Windows has neither pixman nor libpng: the compositing is portable code
# giving pixman's pixels (the *Portable files), the decoding the Windows
# Imaging Component's.
target_sources(varnok_raster PRIVATE
  RasterImagePortable.cpp
  RasterBlitPortable.cpp
  RasterScaledAreaPortable.cpp
  LoadPNGWIC.cpp)
target_link_libraries(varnok_raster PRIVATE windowscodecs ole32 uuid)
