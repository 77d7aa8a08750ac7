# The renderer draws with OpenGL ES 3.0 into the platform's SDL window, its meshes and textures from the mesh
# library.
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
fieldops_link(fieldops_render PkgConfig::GLESV2 fieldops_platform fieldops_mesh)
