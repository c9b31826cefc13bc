# Linux: the compositing on pixman (the *Pixman files), the decoding on
# libpng.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
find_package(PNG REQUIRED)
target_sources(varnok_raster PRIVATE
  RasterImagePixman.cpp
  RasterBlitPixman.cpp
  RasterScaledAreaPixman.cpp
  LoadPNG.cpp)
target_link_libraries(varnok_raster PRIVATE PkgConfig::PIXMAN PNG::PNG)
