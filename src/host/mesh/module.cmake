# glTF through tinygltf's single header and PNG through stb_image, both compiled once in gltf_implementation.cpp
# rather than linked from the packaged tinygltf library, which would bring a second stb into the program.
find_path(TINYGLTF_HEADER_DIR tiny_gltf.h REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
fieldops_link(fieldops_mesh PkgConfig::STB)
# For every file of the folder that includes tiny_gltf.h: the header's inline parts must agree with its code.
target_compile_definitions(fieldops_mesh PRIVATE TINYGLTF_NO_STB_IMAGE_WRITE)
