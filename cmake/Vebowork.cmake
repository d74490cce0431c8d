# The task browser: libidn2 for international host names, and the page script, built from
# its source into src/vebowork/browser-dom.json and compiled in as a generated header.
#
# Run with -P, this file is the embedding step itself: it writes the JSON document as a
# byte array (IN: the document, OUT: the header).
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${IN}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  file(WRITE "${OUT}.tmp"
    "// Generated from src/vebowork/browser-dom.json; do not edit.\n"
    "#pragma once\n#include <cstddef>\n#include <string_view>\n"
    "namespace vebo {\n"
    "inline constexpr unsigned char kBrowserDomBytes[] = {\n${bytes}0x00};\n"
    "inline const std::string_view kBrowserDomJson(reinterpret_cast<const char*>(kBrowserDomBytes), ${size});\n"
    "}  // namespace vebo\n")
  file(RENAME "${OUT}.tmp" "${OUT}")
  return()
endif()

pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
target_link_libraries(vebo_core PUBLIC PkgConfig::IDN2)

set(VEBO_PAGE_SCRIPT_SOURCE ${CMAKE_SOURCE_DIR}/src/vebowork/browser-dom.js)
set(VEBO_PAGE_SCRIPT_DOCUMENT ${CMAKE_SOURCE_DIR}/src/vebowork/browser-dom.json)
set(VEBO_PAGE_SCRIPT_HEADER ${VEBO_GENERATED_DIR}/generated/browser_dom_data.hpp)

# The document is committed, so a checkout without Node still builds; with Node it is
# rebuilt whenever the script's source changes.
find_program(VEBO_NODE node)
if(VEBO_NODE)
  add_custom_command(
    OUTPUT ${VEBO_PAGE_SCRIPT_DOCUMENT}
    COMMAND ${VEBO_NODE} ${CMAKE_SOURCE_DIR}/scripts/build-page-script.mjs
    DEPENDS ${VEBO_PAGE_SCRIPT_SOURCE} ${CMAKE_SOURCE_DIR}/scripts/build-page-script.mjs
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Building the page script document"
    VERBATIM)
endif()

add_custom_command(
  OUTPUT ${VEBO_PAGE_SCRIPT_HEADER}
  COMMAND ${CMAKE_COMMAND} -DIN=${VEBO_PAGE_SCRIPT_DOCUMENT} -DOUT=${VEBO_PAGE_SCRIPT_HEADER}
          -P ${CMAKE_SOURCE_DIR}/cmake/Vebowork.cmake
  DEPENDS ${VEBO_PAGE_SCRIPT_DOCUMENT} ${CMAKE_SOURCE_DIR}/cmake/Vebowork.cmake
  COMMENT "Embedding the page script"
  VERBATIM)
target_sources(vebo_core PRIVATE ${VEBO_PAGE_SCRIPT_HEADER})
