/*
 * Keeps one mesh file per scene: a 40-byte header, then the raw tile bytes. Reading checks the
 * header against the caller's key and the file's real size before it loads and checksums the data,
 * which stays empty unless the result is Hit. Writing fills a neighbouring ".part" file and
 * renames it over the old one. The header is stored as it lies in memory, so files follow the
 * machine's byte order.
 */
#include "host/nav/navmesh_cache.hpp"

#include "host/nav/navmesh_build.hpp"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fieldops {

namespace {

constexpr std::array<char, 8> k_magic{'F', 'O', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr std::uint32_t k_version = 1;
// A mesh is a few megabytes at most; a size past this is damage, not a level.
constexpr std::uint64_t k_max_data = std::uint64_t{1} << 30; // bytes

struct Header {
    std::array<char, 8> magic = k_magic;
    std::uint32_t version = k_version;
    // Fills the 4 bytes before the 8-byte key, so the struct written to disk has no padding.
    std::uint32_t reserved = 0;
    std::uint64_t key = 0;
    std::uint64_t size = 0;     // bytes of data after the header
    std::uint64_t checksum = 0; // of the data
};
static_assert(sizeof(Header) == 40);

// Scene names are build-list names; anything else in one becomes '_' so a name never leaves the folder.
std::string file_stem(const std::string& scene) {
    // "Level 1/a" becomes "Level_1_a". Two names can map to one file; the key then decides whose
    // mesh it holds.
    std::string out;
    for (char c : scene) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out;
}

} // namespace

std::filesystem::path NavMeshCache::file_for(const std::string& scene) const {
    return folder_ / ("navmesh-" + file_stem(scene) + ".bin");
}

NavMeshCache::Read NavMeshCache::read(const std::string& scene, std::uint64_t key,
                                      std::vector<unsigned char>& data) const {
    data.clear();
    if (folder_.empty()) return Read::Missing;
    const std::filesystem::path path = file_for(scene);
    std::error_code ec;
    const std::uintmax_t file_size = std::filesystem::file_size(path, ec);
    if (ec) return Read::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Read::Missing;
    Header h;
    // The size test also keeps the subtraction below from wrapping.
    if (file_size < sizeof h || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return Read::Rejected;
    // The size is checked before the resize, so a damaged header cannot cause a huge allocation.
    // For 1000 bytes of data the file must be exactly 1040.
    if (h.magic != k_magic || h.version != k_version || h.reserved != 0 || h.key != key || h.size == 0 ||
        h.size > k_max_data || h.size != file_size - sizeof h)
        return Read::Rejected;
    data.resize(static_cast<std::size_t>(h.size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())) ||
        fnv1a(data.data(), data.size()) != h.checksum) {
        data.clear();
        return Read::Rejected;
    }
    return Read::Hit;
}

bool NavMeshCache::write(const std::string& scene, std::uint64_t key, const std::vector<unsigned char>& data) const {
    if (folder_.empty() || data.empty()) return false;
    std::error_code ec;
    // The result is not checked here: if the folder is missing, opening the file below fails.
    std::filesystem::create_directories(folder_, ec);
    const std::filesystem::path path = file_for(scene);
    std::filesystem::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        Header h;
        h.key = key;
        h.size = data.size();
        h.checksum = fnv1a(data.data(), data.size());
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Flushing brings out late write errors, such as a full disk, before the rename can
        // replace a good file.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    // A reader sees the old file or the whole new one, never half of it.
    std::filesystem::rename(part, path, ec);
    // Saved first, because the remove below overwrites ec.
    const bool renamed = !ec;
    if (!renamed) std::filesystem::remove(part, ec);
    return renamed;
}

} // namespace fieldops
