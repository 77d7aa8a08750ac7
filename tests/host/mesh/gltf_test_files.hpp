#pragma once

#include "host/core/math.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops::testing {

inline std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += kDigits[n >> 18 & 63];
        out += kDigits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// A glTF document of one triangle mesh on node 0, its buffer embedded: accessor 0 holds the positions (buffer
// view 0), accessor 1 the indices (buffer view 1), accessor 2 the normals when given (buffer view 2). Tests
// edit the returned document to damage it, add nodes or move it.
inline nlohmann::json gltf_mesh(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices,
                                const std::vector<Vec3>& normals = {}) {
    std::string blob;
    auto append = [&blob](const void* data, std::size_t size) {
        const std::size_t at = blob.size();
        blob.append(static_cast<const char*>(data), size);
        return at;
    };
    const std::size_t pos_at = append(positions.data(), positions.size() * sizeof(Vec3));
    const std::size_t idx_at = append(indices.data(), indices.size() * sizeof(std::uint32_t));
    const std::size_t nrm_at = append(normals.data(), normals.size() * sizeof(Vec3));
    using nlohmann::json;
    json doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", json::array({{{"nodes", {0}}}})},
        {"nodes", json::array({{{"mesh", 0}}})},
        {"meshes", json::array({{{"primitives", json::array({{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}})}}})},
        {"accessors",
         json::array({{{"bufferView", 0}, {"componentType", 5126}, {"count", positions.size()}, {"type", "VEC3"}},
                      {{"bufferView", 1}, {"componentType", 5125}, {"count", indices.size()}, {"type", "SCALAR"}}})},
        {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", pos_at}, {"byteLength", idx_at - pos_at}},
                                     {{"buffer", 0}, {"byteOffset", idx_at}, {"byteLength", nrm_at - idx_at}}})},
        {"buffers",
         json::array({{{"byteLength", blob.size()}, {"uri", "data:application/octet-stream;base64," + base64(blob)}}})},
    };
    if (!normals.empty()) {
        doc["accessors"].push_back(
            {{"bufferView", 2}, {"componentType", 5126}, {"count", normals.size()}, {"type", "VEC3"}});
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", nrm_at}, {"byteLength", blob.size() - nrm_at}});
        doc["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 2;
    }
    return doc;
}

// One triangle facing +Z (counter-clockwise seen from there), as a glTF tool writes the front of a model.
inline nlohmann::json gltf_triangle() { return gltf_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}); }

// A flat square of the given half-width on y = 0, facing up.
inline nlohmann::json gltf_floor(float half) {
    return gltf_mesh({{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}}, {0, 2, 1, 0, 3, 2});
}

} // namespace fieldops::testing
