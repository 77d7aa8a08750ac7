#pragma once

#include "host/mesh/image_file.hpp"
#include "host/mesh/mesh_data.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fieldops {

class Log;
class World;

// The meshes (content/meshes/NAME.glb or NAME.gltf) and textures (content/textures/NAME.png) of one content
// folder, each read once and kept. A missing or bad file says why in a "[runtime]" line the first time it is
// asked for, then stays absent: a frame that asks again costs a lookup and says nothing.
class MeshLibrary {
public:
    explicit MeshLibrary(std::filesystem::path content_dir) : dir_(std::move(content_dir)) {}

    // Null when the asset is missing or bad.
    const MeshData* mesh(std::string_view name, Log& log);
    const ImageData* texture(std::string_view name, Log& log);

    // The file a mesh name stands for: the .glb when there is one, else the .gltf; empty when neither is there.
    std::filesystem::path mesh_file(std::string_view name) const;

    // The world's library: the one it was provided with, else one shared by every world on the same content
    // folder for the life of the program.
    static MeshLibrary& of(World& world);

private:
    std::filesystem::path dir_;
    std::map<std::string, std::optional<MeshData>, std::less<>> meshes_;
    std::map<std::string, std::optional<ImageData>, std::less<>> textures_;
};

} // namespace fieldops
