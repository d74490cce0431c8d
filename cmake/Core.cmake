# Desktop libraries: the keychain's (libsecret) and the updater's (HTTP, signatures,
# archives) for vebo_core; the indicator's and the global shortcut's, which need GTK, for
# vebo_host.
pkg_check_modules(VEBO_CORE_DEPS REQUIRED IMPORTED_TARGET libsecret-1 libsodium libarchive libcurl)
pkg_check_modules(VEBO_DESKTOP_DEPS REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1 keybinder-3.0)

target_link_libraries(vebo_core PUBLIC PkgConfig::VEBO_CORE_DEPS)

# vebo_host is defined after this file is included; link it once the directory is read.
cmake_language(DEFER CALL target_link_libraries vebo_host PUBLIC PkgConfig::VEBO_DESKTOP_DEPS)

# The shortcut's integration test plays a second X client that holds the key first.
pkg_check_modules(VEBO_X11 REQUIRED IMPORTED_TARGET x11)
function(vebo_core_link_tests)
  if(TARGET vebo_integration_tests)
    target_link_libraries(vebo_integration_tests PRIVATE PkgConfig::VEBO_X11)
  endif()
endfunction()
cmake_language(DEFER CALL vebo_core_link_tests)
