# The scripted input backend clicks widgets as a player would.
fieldops_link(fieldops_input fieldops_ui)
# The desktop UI's input comes from SDL's events into the UI library's IO.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
fieldops_link(fieldops_input PkgConfig::SDL2 PkgConfig::IMGUI fieldops_platform)
