# The Windows modules and their bundles (included by this folder's
# CMakeLists.txt):
#   <build>/VARNOK.vst3/Contents/x86_64-win/VARNOK.vst3  (the DLL)
#   <build>/VARNOK.vst3/Contents/Resources/...            (from a Linux build)
#   <build>/clap/VARNOK/VARNOK.clap                       (the CLAP DLL)
#   <build>/clap/VARNOK/Contents/Resources/*.png          (from a Linux build)
# The C++ runtime and GCC's support code are linked in, so the DLL imports
# only Windows' own libraries (msvcrt.dll for C), and VARNOK.def lists all
# it exports.
target_sources(varnok_plugin PRIVATE VARNOKGraphicsWindows.cpp)
target_link_libraries(varnok_plugin PUBLIC varnok_graphics)
# Both DLLs: the runtimes linked in, every symbol resolved, and no link time
# in the PE header, so the same sources give the same DLL.
set(_windows_module_link_options -static -static-libgcc -static-libstdc++ -Wl,--no-undefined -Wl,--no-insert-timestamp)

# The linked DLL keeps its symbols in this build folder (the instruction-set
# check reads them); the bundle gets a copy stripped of them (only the
# symbols and debug information go, the code is the same bytes), except in a
# Debug build.
add_library(VARNOK SHARED VARNOKEntry.cpp VARNOKEntryWindows.cpp VARNOK.def)
target_link_libraries(VARNOK PRIVATE varnok_plugin)
set_target_properties(VARNOK PROPERTIES
  PREFIX ""
  OUTPUT_NAME VARNOK
  SUFFIX .vst3
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(VARNOK PRIVATE ${_windows_module_link_options})
set(VARNOK_DLL ${VARNOK_BUNDLE_DIR}/Contents/${CMAKE_SYSTEM_PROCESSOR}-win/VARNOK.vst3)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(_install_dll ${CMAKE_COMMAND} -E copy $<TARGET_FILE:VARNOK> ${VARNOK_DLL})
else()
  # strip writes the current time into the PE header unless
  # SOURCE_DATE_EPOCH names one: 0, as the linker leaves it.
  set(_install_dll ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP} --strip-all -o ${VARNOK_DLL}
                   $<TARGET_FILE:VARNOK>)
endif()
add_custom_command(TARGET VARNOK POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNOK_BUNDLE_DIR}/Contents/${CMAKE_SYSTEM_PROCESSOR}-win
  COMMAND ${_install_dll}
  VERBATIM)

# The CLAP DLL, exporting clap_entry alone (VARNOK_clap.def).
target_sources(varnok_plugin_clap PRIVATE VARNOKGraphicsWindows.cpp)
add_library(VARNOK_clap SHARED VARNOKCLAPEntry.cpp VARNOK_clap.def)
target_link_libraries(VARNOK_clap PRIVATE varnok_plugin_clap)
set_target_properties(VARNOK_clap PROPERTIES
  PREFIX ""
  OUTPUT_NAME VARNOK
  SUFFIX .clap
  RUNTIME_OUTPUT_DIRECTORY ${VARNOK_CLAP_DIR}
  LIBRARY_OUTPUT_DIRECTORY ${VARNOK_CLAP_DIR})
target_link_options(VARNOK_clap PRIVATE ${_windows_module_link_options} $<$<NOT:$<CONFIG:Debug>>:-s>)

# The Resources a host reads (pictures, snapshots, moduleinfo.json) are drawn
# and written by Linux tools (cairo, the module loaded in-process), so they
# come from the Linux build tree given as VARNOK_LINUX_BUILD; the tests of
# this build hold them equal to what the Windows module gives.
set(VARNOK_LINUX_BUILD "" CACHE PATH "Linux build tree whose VARNOK.vst3 Resources the Windows bundle takes")
if(VARNOK_LINUX_BUILD)
  set(_resources ${VARNOK_LINUX_BUILD}/VARNOK.vst3/Contents/Resources)
  add_custom_target(VARNOK_bundle ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${_resources} -DDEST=${VARNOK_BUNDLE_DIR}/Contents/Resources
            -P ${CMAKE_CURRENT_SOURCE_DIR}/CopyBundleResources.cmake
    DEPENDS VARNOK
    COMMENT "Copying the bundle's resources from ${VARNOK_LINUX_BUILD}"
    VERBATIM)
  add_custom_target(VARNOK_clap_bundle ALL
    COMMAND ${CMAKE_COMMAND} "-DSOURCES=${VARNOK_LINUX_BUILD}/clap/VARNOK/Contents/Resources"
            "-DDEST=${VARNOK_CLAP_DIR}/Contents/Resources"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/CopyPictures.cmake
    DEPENDS VARNOK_clap
    COMMENT "Copying the CLAP module's pictures from ${VARNOK_LINUX_BUILD}"
    VERBATIM)
endif()
