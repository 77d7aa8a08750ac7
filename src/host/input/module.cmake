# The scripted input backend clicks widgets as a player would; the desktop one reads SDL2's events.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
fieldops_link(fieldops_input fieldops_ui PkgConfig::SDL2)
