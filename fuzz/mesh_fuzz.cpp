// A mesh file of any bytes, glTF text or binary, read as the game reads content/meshes; what comes out must
// keep the promises the renderer and physics rely on.
#include "host/mesh/mesh_file.hpp"

#include <cmath>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    std::string error, warning;
    const std::optional<MeshData> mesh =
        parse_mesh(std::string_view(reinterpret_cast<const char*>(data), size), error, warning);
    if (!mesh) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    for (const MeshPart& part : mesh->parts) {
        if (part.indices.size() % 3 != 0) __builtin_trap();
        for (std::uint32_t i : part.indices)
            if (i >= part.vertices.size()) __builtin_trap();
        for (const MeshVertex& v : part.vertices)
            if (!std::isfinite(v.position.x + v.position.y + v.position.z) ||
                !std::isfinite(v.normal.x + v.normal.y + v.normal.z))
                __builtin_trap();
    }
    return 0;
}
