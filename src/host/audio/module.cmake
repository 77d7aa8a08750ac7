# The desktop backend plays through OpenAL, and its listener hears from the main camera.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
fieldops_link(fieldops_audio PkgConfig::OPENAL fieldops_render)
