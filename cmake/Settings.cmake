# Build settings (config/settings.json) and the manifest turned into generated sources.
set(VEBO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(VEBO_CONFIG_DIR ${CMAKE_SOURCE_DIR}/config)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${VEBO_CONFIG_DIR}/settings.json ${VEBO_CONFIG_DIR}/manifest.json ${VEBO_CONFIG_DIR}/capabilities/main.json)

file(READ ${VEBO_CONFIG_DIR}/settings.json VEBO_SETTINGS_JSON)
string(JSON VEBO_SERVICE_ORIGIN GET "${VEBO_SETTINGS_JSON}" serviceOrigin)
string(JSON VEBO_IDENTIFIER GET "${VEBO_SETTINGS_JSON}" identifier)
string(JSON VEBO_UPDATER_PUBKEY GET "${VEBO_SETTINGS_JSON}" updaterPubkey)

if(NOT VEBO_SERVICE_ORIGIN MATCHES "^https?://[^/]+$")
  message(FATAL_ERROR "serviceOrigin must be an origin (scheme://host[:port]): ${VEBO_SERVICE_ORIGIN}")
endif()
if(VEBO_RELEASE AND NOT VEBO_SERVICE_ORIGIN MATCHES "^https://"
   AND NOT VEBO_SERVICE_ORIGIN MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?$")
  message(FATAL_ERROR "A release build needs an https: service origin, got ${VEBO_SERVICE_ORIGIN}")
endif()

file(READ ${VEBO_CONFIG_DIR}/manifest.json VEBO_MANIFEST_JSON)
string(REPLACE "$SERVICE" "${VEBO_SERVICE_ORIGIN}" VEBO_MANIFEST_JSON "${VEBO_MANIFEST_JSON}")
string(REPLACE "$UPDATER_PUBKEY" "${VEBO_UPDATER_PUBKEY}" VEBO_MANIFEST_JSON "${VEBO_MANIFEST_JSON}")
file(READ ${VEBO_CONFIG_DIR}/capabilities/main.json VEBO_CAPABILITY_JSON)

# The installation file: the updater replaces only a folder that holds one naming this
# application. The build folder is where `make run` starts the program from, so it holds one.
string(JSON VEBO_VERSION GET "${VEBO_MANIFEST_JSON}" version)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vebochat-install.json
     CONTENT "{ \"identifier\": \"@VEBO_IDENTIFIER@\", \"version\": \"@VEBO_VERSION@\" }\n" @ONLY)

configure_file(${CMAKE_SOURCE_DIR}/cmake/settings_data.hpp.in ${VEBO_GENERATED_DIR}/generated/settings_data.hpp @ONLY)
set(VEBO_GENERATED_SOURCES)
