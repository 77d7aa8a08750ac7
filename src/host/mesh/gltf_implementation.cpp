// The one home of tinygltf's code and of stb_image's for the whole program. Images inside glTF files are not
// decoded (the mesh reader installs a loader that skips them), and PNG is the only picture format the game
// reads. stb_image_write belongs to the screenshot writer (module.cmake turns it off for tinygltf).
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <tiny_gltf.h>
