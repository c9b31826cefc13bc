# cmake -DSOURCE=<Resources folder> -DDEST=<Resources folder> -P CopyBundleResources.cmake
# Replaces DEST with a copy of SOURCE; fails when SOURCE holds no
# moduleinfo.json (no finished bundle there).
if(NOT EXISTS "${SOURCE}/moduleinfo.json")
  message(FATAL_ERROR "${SOURCE} holds no moduleinfo.json: build the Linux bundle first")
endif()
file(REMOVE_RECURSE "${DEST}")
file(COPY "${SOURCE}/" DESTINATION "${DEST}")
