# Copies every PNG of the folders in SOURCES (a ;-list) into DEST; a folder
# that is missing or holds no PNG is an error, not a bundle without pictures.
file(MAKE_DIRECTORY "${DEST}")
foreach(dir ${SOURCES})
  file(GLOB _pngs "${dir}/*.png")
  if(NOT _pngs)
    message(FATAL_ERROR "no pictures in ${dir}")
  endif()
  file(COPY ${_pngs} DESTINATION "${DEST}")
endforeach()
