#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace fieldops {

// Built meshes on disk, one file per scene in the data folder, each under the key of what it was built from.
// A file is read back only when its header, sizes, key and checksum all agree; anything else (a damaged file,
// an old format, another scene's or another build's) reads as no file, and the next write replaces it.
class NavMeshCache {
public:
    enum class Read { Hit, Missing, Rejected };

    // An empty folder keeps nothing.
    explicit NavMeshCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::filesystem::path file_for(const std::string& scene) const;
    Read read(const std::string& scene, std::uint64_t key, std::vector<unsigned char>& data) const;
    // Best effort: a folder that cannot be written keeps nothing, the mesh lives in memory only.
    bool write(const std::string& scene, std::uint64_t key, const std::vector<unsigned char>& data) const;

private:
    std::filesystem::path folder_;
};

} // namespace fieldops
