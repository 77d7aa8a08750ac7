# Canvases and the immediate-mode calls are drawn with the UI library, through our own renderer of its draw
# lists (src/host/render/imgui_renderer.*): that file needs the library too, linked here so the render folder's
# own module stays the renderer's.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
fieldops_link(fieldops_ui PkgConfig::IMGUI fieldops_render)
target_link_libraries(fieldops_render PUBLIC PkgConfig::IMGUI)
