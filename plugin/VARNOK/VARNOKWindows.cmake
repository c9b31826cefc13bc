# The Windows module and its bundle (included by this folder's CMakeLists.txt
# under WIN32):
#   <build>/VARNOK.vst3/Contents/x86_64-win/VARNOK.vst3  (the DLL)
#   <build>/VARNOK.vst3/Contents/Resources/...            (scripts/windows.sh)
# The C and C++ runtimes are linked in, so the DLL imports only Windows'
# own libraries, and VARNOK.def lists all it exports.
target_sources(varnok_plugin PRIVATE VARNOKGraphicsWindows.cpp)

add_library(VARNOK SHARED VARNOKEntry.cpp VARNOKEntryWindows.cpp VARNOK.def)
target_link_libraries(VARNOK PRIVATE varnok_plugin)
set_target_properties(VARNOK PROPERTIES
  PREFIX ""
  OUTPUT_NAME VARNOK
  SUFFIX .vst3
  RUNTIME_OUTPUT_DIRECTORY ${VARNOK_BUNDLE_DIR}/Contents/${CMAKE_SYSTEM_PROCESSOR}-win
  LIBRARY_OUTPUT_DIRECTORY ${VARNOK_BUNDLE_DIR}/Contents/${CMAKE_SYSTEM_PROCESSOR}-win)
target_link_options(VARNOK PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-undefined
  $<$<NOT:$<CONFIG:Debug>>:-s>)
