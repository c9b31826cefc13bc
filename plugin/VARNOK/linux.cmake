# The Linux modules and their bundles (included by this folder's
# CMakeLists.txt): the VST 3 module VARNOK.so in
# <build>/VARNOK.vst3/Contents/<arch>-linux/, with its Resources, the LV2
# bundle beside it, and the CLAP module with its pictures in <build>/clap/VARNOK.
target_sources(varnok_plugin PRIVATE VARNOKGraphicsLinux.cpp)
target_link_libraries(varnok_plugin PUBLIC varnok_graphics)
target_sources(varnok_plugin_clap PRIVATE VARNOKGraphicsLinux.cpp)
set(_arch_dir ${VARNOK_BUNDLE_DIR}/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux)

# A loadable module VARNOK.so written into `dir`, exporting what `map` lists.
# Only the entry points leave the module, so two modules built on the same
# SDK never interpose each other's symbols; every symbol must resolve now,
# not when a host loads the module; relocations resolved at load time and
# then made read-only.
function(varnok_module target dir map)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME VARNOK
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${map})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/${map}
    -Wl,--exclude-libs,ALL
    ${VARNOK_NO_UNDEFINED}
    -Wl,-z,relro,-z,now)
endfunction()

add_library(VARNOK MODULE VARNOKEntry.cpp)
target_link_libraries(VARNOK PRIVATE varnok_plugin)
varnok_module(VARNOK ${_arch_dir} VARNOK.map)

# The bundle's resources, made again whenever the module, the pictures or
# the two tools that write them change (target VARNOK_bundle): the PNGs of
# the picture generator's output folder (a missing or empty folder fails the
# build); what hosts read without loading the module, made from the built
# bundle: the editor drawn at its defaults
# (Resources/Snapshots/<class ID>_snapshot*.png, from the pictures just
# copied), then Resources/moduleinfo.json from the module's own factory
# (listing the snapshots found). Tests that load the bundle depend on it.
set(VARNOK_PICTURE_DIRS ${CMAKE_BINARY_DIR}/pictures)
set(VARNOK_PICTURES_STAMP ${CMAKE_BINARY_DIR}/pictures/pictures.stamp)
set(_bundle_stamp ${CMAKE_CURRENT_BINARY_DIR}/VARNOK_bundle.stamp)

# Target `target`: the generator's pictures copied into
# <folder>/Contents/Resources, again whenever it draws them anew.
function(varnok_copy_pictures target folder)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} "-DDEST=${folder}/Contents/Resources"
            "-DSOURCES=${VARNOK_PICTURE_DIRS}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/CopyPictures.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS varnok_pictures ${VARNOK_PICTURES_STAMP} ${CMAKE_CURRENT_SOURCE_DIR}/CopyPictures.cmake
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${_stamp})
endfunction()
add_custom_command(OUTPUT ${_bundle_stamp}
  COMMAND ${CMAKE_COMMAND} "-DDEST=${VARNOK_BUNDLE_DIR}/Contents/Resources"
          "-DSOURCES=${VARNOK_PICTURE_DIRS}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/CopyPictures.cmake
  COMMAND varnok_snapshot ${VARNOK_BUNDLE_DIR}
  COMMAND varnok_moduleinfo ${VARNOK_BUNDLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${_bundle_stamp}
  DEPENDS VARNOK varnok_snapshot varnok_moduleinfo varnok_pictures ${VARNOK_PICTURES_STAMP}
          ${CMAKE_CURRENT_SOURCE_DIR}/CopyPictures.cmake
  COMMENT "Writing the VST 3 bundle's resources"
  VERBATIM)
add_custom_target(VARNOK_bundle ALL DEPENDS ${_bundle_stamp})

# cmake --install puts `bundle` into ~/<user_folder> while the prefix is
# CMake's default (/usr/local, which is no plug-in folder); a chosen prefix
# (--prefix or CMAKE_INSTALL_PREFIX, e.g. /usr/lib/vst3) receives the bundle
# itself.
function(varnok_install_bundle bundle user_folder)
  install(CODE "
    set(_dest \"\${CMAKE_INSTALL_PREFIX}\")
    if(_dest STREQUAL \"/usr/local\")
      set(_dest \"\$ENV{HOME}/${user_folder}\")
    endif()
    file(INSTALL \"${bundle}\" DESTINATION \"\${_dest}\" USE_SOURCE_PERMISSIONS)
  " COMPONENT VARNOK)
endfunction()
varnok_install_bundle(${VARNOK_BUNDLE_DIR} .vst3)


# The LV2 bundle, built in place beside the VST 3 one:
#   <build>/lv2/VARNOK.lv2/VARNOK.so  (lv2/ holds only bundles, for LV2_PATH)
#   <build>/lv2/VARNOK.lv2/{manifest,VARNOK,presets}.ttl  (written by the generator)
# varnok_plugin_lv2 is the same plug-in source compiled for the LV2 binding.
varnok_plugin_for(varnok_plugin_lv2 IEffectLV2 framework/lv2/IEffectLV2.h varnok_lv2
  VARNOKLV2.cpp
  VARNOKParamTexts.cpp)

set(VARNOK_LV2_BUNDLE_DIR ${CMAKE_BINARY_DIR}/lv2/VARNOK.lv2)
set(VARNOK_LV2_BUNDLE_DIR ${VARNOK_LV2_BUNDLE_DIR} PARENT_SCOPE)

add_library(VARNOK_lv2 MODULE VARNOKLV2Entry.cpp)
target_link_libraries(VARNOK_lv2 PRIVATE varnok_plugin_lv2)
varnok_module(VARNOK_lv2 ${VARNOK_LV2_BUNDLE_DIR} VARNOK_lv2.map)
set_target_properties(VARNOK_lv2 PROPERTIES OUTPUT_NAME ${VARNOK_LV2_MODULE_NAME})

# The editor as an LV2 UI, a module of its own so that hosts without a
# display never load the window system: <build>/lv2/VARNOK.lv2/VARNOK_ui.so,
# its pictures in <build>/lv2/VARNOK.lv2/Contents/Resources.
add_library(varnok_plugin_lv2_ui STATIC VARNOKEditor.cpp VARNOKGraphicsLinux.cpp)
target_link_libraries(varnok_plugin_lv2_ui PUBLIC varnok_plugin_lv2 varnok_lv2_ui)
add_library(VARNOK_lv2_ui MODULE VARNOKLV2UIEntry.cpp)
target_link_libraries(VARNOK_lv2_ui PRIVATE varnok_plugin_lv2_ui)
varnok_module(VARNOK_lv2_ui ${VARNOK_LV2_BUNDLE_DIR} VARNOK_lv2.map)
set_target_properties(VARNOK_lv2_ui PROPERTIES OUTPUT_NAME ${VARNOK_LV2_UI_MODULE_NAME})
# Its pictures, copied again whenever the generator draws them anew.
varnok_copy_pictures(VARNOK_lv2_pictures ${VARNOK_LV2_BUNDLE_DIR})
add_dependencies(VARNOK_lv2_ui VARNOK_lv2_pictures)
add_dependencies(VARNOK_lv2 VARNOK_lv2_ui)

# The Turtle files, generated from the parameters the plug-in registers.
add_executable(varnok_lv2_turtlegen VARNOKLV2Turtle.cpp)
target_link_libraries(varnok_lv2_turtlegen PRIVATE varnok_plugin_lv2)
set(_lv2_ttl
  ${VARNOK_LV2_BUNDLE_DIR}/manifest.ttl
  ${VARNOK_LV2_BUNDLE_DIR}/${VARNOK_LV2_PLUGIN_TTL}
  ${VARNOK_LV2_BUNDLE_DIR}/${VARNOK_LV2_PRESETS_TTL})
add_custom_command(OUTPUT ${_lv2_ttl}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNOK_LV2_BUNDLE_DIR}
  COMMAND varnok_lv2_turtlegen ${VARNOK_LV2_BUNDLE_DIR}
  DEPENDS varnok_lv2_turtlegen
  VERBATIM)
add_custom_target(varnok_lv2_turtle ALL DEPENDS ${_lv2_ttl})
add_dependencies(VARNOK_lv2 varnok_lv2_turtle)

# Installed beside the VST 3 bundle: into ~/.lv2, or the chosen prefix.
varnok_install_bundle(${VARNOK_LV2_BUNDLE_DIR} .lv2)

# The CLAP module: the shared object exporting clap_entry alone, and its
# pictures beside it, copied again whenever the generator draws them anew.
add_library(VARNOK_clap MODULE VARNOKCLAPEntry.cpp)
target_link_libraries(VARNOK_clap PRIVATE varnok_plugin_clap)
varnok_module(VARNOK_clap ${VARNOK_CLAP_DIR} VARNOK_clap.map)
set_target_properties(VARNOK_clap PROPERTIES SUFFIX .clap)
varnok_copy_pictures(VARNOK_clap_pictures ${VARNOK_CLAP_DIR})
add_dependencies(VARNOK_clap VARNOK_clap_pictures)

# Installed beside the other bundles: into ~/.clap, or the chosen prefix.
varnok_install_bundle(${VARNOK_CLAP_DIR} .clap)
