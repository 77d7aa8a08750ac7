# The desktop window, its GL context and the system's address opener come from SDL2.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
fieldops_link(fieldops_platform PkgConfig::SDL2)
