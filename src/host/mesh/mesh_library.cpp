/*
 * Finds meshes and textures by name, reads them on first request and keeps the outcome, failures
 * included. mesh() and texture() make the cache entry before they try the file, so whichever way
 * they leave, the next request is answered from the map without a log line. of() picks the library
 * for a world; its mutex covers that choice, not later calls on the library.
 */
#include "host/mesh/mesh_library.hpp"

#include "host/core/content.hpp"
#include "host/core/format.hpp"
#include "host/core/log.hpp"
#include "host/core/world.hpp"
#include "host/mesh/mesh_file.hpp"

#include <memory>
#include <mutex>

namespace fieldops {

// The name is checked before it becomes part of a path; a refused name gives the same empty path
// as a missing file.
std::filesystem::path MeshLibrary::mesh_file(std::string_view name) const {
    if (!Content::safe_name(name)) return {};
    for (const char* extension : {".glb", ".gltf"}) {
        std::filesystem::path file = dir_ / "meshes" / (std::string(name) + extension);
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) return file;
    }
    return {};
}

const MeshData* MeshLibrary::mesh(std::string_view name, Log& log) {
    // An entry holding an empty optional is a remembered failure, distinct from no entry.
    if (const auto it = meshes_.find(name); it != meshes_.end()) return it->second ? &*it->second : nullptr;
    // Map entries do not move and none is erased here, so the pointers handed out last as long as
    // the library.
    std::optional<MeshData>& slot = meshes_[std::string(name)];
    const std::filesystem::path file = mesh_file(name);
    if (file.empty()) {
        log.runtime("no mesh named " + quoted_text(name) + " under content/meshes");
        return nullptr;
    }
    std::string error, warning;
    slot = read_mesh_file(file, error, warning);
    if (!slot) log.runtime("mesh " + quoted_text(name) + " cannot be read: " + error);
    else if (!warning.empty()) log.runtime("mesh " + quoted_text(name) + ": " + warning);
    return slot ? &*slot : nullptr;
}

const ImageData* MeshLibrary::texture(std::string_view name, Log& log) {
    if (const auto it = textures_.find(name); it != textures_.end()) return it->second ? &*it->second : nullptr;
    std::optional<ImageData>& slot = textures_[std::string(name)];
    if (!Content::safe_name(name)) {
        log.runtime("no texture named " + quoted_text(name) + " under content/textures");
        return nullptr;
    }
    std::string error;
    slot = read_png_file(dir_ / "textures" / (std::string(name) + ".png"), error);
    if (!slot) log.runtime("texture " + quoted_text(name) + " cannot be read: " + error);
    return slot ? &*slot : nullptr;
}

MeshLibrary& MeshLibrary::of(World& world) {
    if (MeshLibrary* provided = world.service<MeshLibrary>()) return *provided;
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::unique_ptr<MeshLibrary>> shared;
    const std::lock_guard lock(mutex);
    auto& library = shared[world.content().dir()];
    if (!library) library = std::make_unique<MeshLibrary>(world.content().dir());
    return *library;
}

} // namespace fieldops
