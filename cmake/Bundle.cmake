# The built front end (dist/) compressed into one blob with a key table, linked into the
# executable. `make web` builds dist/ first.
set(VEBO_DIST_DIR ${CMAKE_SOURCE_DIR}/dist CACHE PATH "The built front end to embed")
file(GLOB_RECURSE VEBO_DIST_FILES CONFIGURE_DEPENDS ${VEBO_DIST_DIR}/*)
set(VEBO_BUNDLE_CPP ${VEBO_GENERATED_DIR}/bundle_table.cpp)
set(VEBO_BUNDLE_ASM ${VEBO_GENERATED_DIR}/bundle_blob.S)
add_custom_command(
  OUTPUT ${VEBO_BUNDLE_CPP} ${VEBO_BUNDLE_ASM} ${VEBO_GENERATED_DIR}/bundle.bin
  COMMAND node ${CMAKE_SOURCE_DIR}/scripts/embed-bundle.mjs ${VEBO_DIST_DIR} ${VEBO_GENERATED_DIR}
  DEPENDS ${VEBO_DIST_FILES} ${CMAKE_SOURCE_DIR}/scripts/embed-bundle.mjs
  COMMENT "Compressing the web bundle"
  VERBATIM)
set(VEBO_BUNDLE_SOURCES ${VEBO_BUNDLE_CPP} ${VEBO_BUNDLE_ASM})
