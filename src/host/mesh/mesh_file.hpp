#pragma once

#include "host/mesh/mesh_data.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fieldops {

// Past these a mesh is not a game model but a runaway export or a hostile file.
inline constexpr std::size_t kMaxMeshVertices = std::size_t{1} << 22; // all parts together
inline constexpr std::size_t kMaxMeshIndices = std::size_t{3} << 22;  // all parts together
inline constexpr int kMaxMeshNodeDepth = 64;                          // nodes, root to leaf

// A glTF 2.0 file (.gltf with embedded data: buffers, or .glb) as the game's mesh. Buffers in other files are
// refused: a mesh is one content file. Only triangle primitives are kept; the others are skipped and named in
// warning. Nothing, and a one-line reason in error, for a file that cannot be read or does not hold a mesh.
std::optional<MeshData> read_mesh_file(const std::filesystem::path& file, std::string& error);
std::optional<MeshData> read_mesh_file(const std::filesystem::path& file, std::string& error, std::string& warning);

// The same from bytes already read: binary when they start with the GLB magic, else JSON.
std::optional<MeshData> parse_mesh(std::string_view bytes, std::string& error, std::string& warning);

} // namespace fieldops
