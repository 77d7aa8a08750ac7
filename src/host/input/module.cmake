# The scripted input backend clicks widgets as a player would; the desktop one reads SDL2's events, and feeds
# them to the UI library's IO too.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
fieldops_link(fieldops_input fieldops_ui PkgConfig::SDL2 PkgConfig::IMGUI fieldops_platform)
