# Desktop libraries: the keychain's (libsecret) and the updater's (HTTP, signatures,
# archives) for vebo_core; the indicator's, the global shortcut's and Xlib (asked whether
# a system tray is there), which go with GTK, for vebo_host.
pkg_check_modules(VEBO_CORE_DEPS REQUIRED IMPORTED_TARGET libsecret-1 libsodium libarchive libcurl)
pkg_check_modules(VEBO_DESKTOP_DEPS REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1 keybinder-3.0 x11)

target_link_libraries(vebo_core PUBLIC PkgConfig::VEBO_CORE_DEPS)

# vebo_host is defined after this file is included; link it once the directory is read.
cmake_language(DEFER CALL target_link_libraries vebo_host PUBLIC PkgConfig::VEBO_DESKTOP_DEPS)
