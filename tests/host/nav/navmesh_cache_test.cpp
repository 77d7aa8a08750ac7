/*
 * Drives the navmesh cache from outside, by loading levels and reading the navigation counters for
 * builds, cache reads and rejects. Most tests go through run_yard(), which makes a new world over
 * a given folder, so its counters describe that one load. Between runs a test leaves the cache
 * file alone, damages it, or loads another level under the same name. Walking an agent to its goal
 * then shows that the resulting mesh is usable.
 */
#include "host/nav/navmesh_build.hpp"
#include "host/nav/navmesh_cache.hpp"

#include "nav_test_world.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fieldops::testing {
namespace {

using Bytes = std::vector<char>;

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Loads the yard in a world of its own and walks the agent to the far side of the wall: a mesh read back must
// be as good as one built.
struct YardRun {
    NavStats stats;
    int polygons = 0;
    bool arrived = false;
};
YardRun run_yard(const std::filesystem::path& cache) {
    NavWorld w(cache);
    w.load_yard();
    NavAgent& a = w.agent("Walker");
    a.set_destination({-5.0f, 0.0f, 5.0f});
    // At 0.02 s a frame, 1500 frames give the agent 30 s before the run counts as not arrived.
    for (int f = 0; f < 1500 && a.has_path(); ++f) w.t.step();
    // An agent off the mesh has no path either, so on_mesh() is needed to tell arrival from never
    // having joined.
    return {.stats = w.nav.stats(), .polygons = w.nav.polygon_count(), .arrived = a.on_mesh() && !a.has_path()};
}

TEST(NavMeshCache, ASecondLoadOfAnUnchangedLevelReadsTheMeshBack) {
    const std::filesystem::path dir = nav_cache_dir("reuse");
    const YardRun first = run_yard(dir);
    EXPECT_EQ(first.stats.builds, 1u);
    EXPECT_EQ(first.stats.cache_reads, 0u);
    EXPECT_TRUE(first.arrived);
    // The file is named after the scene, here walled_yard, not after the level's content.
    EXPECT_TRUE(std::filesystem::exists(dir / "navmesh-walled_yard.bin"));

    const YardRun second = run_yard(dir);
    EXPECT_EQ(second.stats.builds, 0u);
    EXPECT_EQ(second.stats.cache_reads, 1u);
    EXPECT_EQ(second.polygons, first.polygons);
    EXPECT_TRUE(second.arrived);
}

TEST(NavMeshCache, ADamagedOrForeignFileIsRebuiltAndReplaced) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // The cases below rely on this layout: magic at byte 0, format version at 8, level key at 16,
    // mesh size at 24, checksum at 32, mesh from 40 on. On a little-endian machine byte 24 + 7 is
    // the top byte of the size, so 0x7f there claims about 9.1e18 bytes. A change of the header
    // has to be carried over to these offsets.
    constexpr std::size_t k_header = 40;
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"cut inside the header", [](Bytes& b) { b.erase(b.begin() + k_header / 2, b.end()); }},
        {"cut inside the mesh", [](Bytes& b) { b.erase(b.end() - 7, b.end()); }},
        {"longer than it says", [](Bytes& b) { b.push_back('x'); }},
        {"a flipped mesh byte", [](Bytes& b) { b[k_header + b.size() / 3] ^= 0x40; }},
        {"another magic", [](Bytes& b) { b[0] = 'X'; }},
        {"another format version", [](Bytes& b) { b[8] ^= 0x01; }},
        {"another level's key", [](Bytes& b) { b[16] ^= 0x01; }},
        {"a size past any mesh", [](Bytes& b) { b[24 + 7] = 0x7f; }},
        {"not a cache at all", [](Bytes& b) { b.assign(4096, '\x5a'); }},
        // Checksum and all in order around bytes Detour does not take: another build's mesh format.
        {"a sound file of a mesh Detour refuses",
         [](Bytes& b) {
             b[k_header] ^= 0x01; // the mesh's own magic
             // Recomputed over the altered mesh, so the checksum matches and the refusal has to
             // come from Detour itself.
             const std::uint64_t sum = fnv1a(b.data() + k_header, b.size() - k_header);
             std::memcpy(b.data() + 32, &sum, sizeof sum);
         }},
    };
    const std::filesystem::path dir = nav_cache_dir("damage");
    run_yard(dir);
    const std::filesystem::path file = dir / "navmesh-walled_yard.bin";
    const Bytes good = read_file(file);
    // Without any mesh bytes, the cases that index past the header would have nothing to damage.
    ASSERT_GT(good.size(), k_header);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the good bytes, so damage does not add up.
        Bytes bad = good;
        c.damage(bad);
        write_file(file, bad);
        const YardRun run = run_yard(dir);
        EXPECT_EQ(run.stats.builds, 1u);
        EXPECT_EQ(run.stats.cache_reads, 0u);
        EXPECT_EQ(run.stats.cache_rejects, 1u);
        EXPECT_TRUE(run.arrived);
        // Comparing whole files also requires a rebuild of the same level to give identical bytes.
        EXPECT_EQ(read_file(file), good) << "the rebuilt mesh was not written back";
    }
}

TEST(NavMeshCache, AChangedLevelOrChangedSettingsBuildAnew) {
    const std::filesystem::path dir = nav_cache_dir("changed");
    run_yard(dir);
    // One floor without wall or crate, and a radius set to 0.5: both geometry and settings differ
    // from the yard's.
    const std::string level = R"({ "settings": { "navmesh": { "agentRadius": 0.5 } }, "objects": [
        { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [20, 1, 20] } ] } ] })";
    NavWorld w(dir);
    ASSERT_TRUE(w.t.load_text(level, "walled_yard").problems.empty()); // same scene name, other geometry
    EXPECT_TRUE(w.nav.has_mesh());
    EXPECT_EQ(w.nav.stats().builds, 1u);
    // The shared scene name leads to the yard's file, which is found but turned down as belonging
    // to other input. A mere missing file would not show that.
    EXPECT_EQ(w.nav.stats().cache_rejects, 1u);
}

TEST(NavMeshCache, WithoutAWritableDataFolderTheMeshLivesInMemory) {
    const std::filesystem::path dir = nav_cache_dir("unwritable");
    const std::filesystem::path not_a_folder = dir / "file";
    write_file(not_a_folder, Bytes{'x'});
    // An empty path gives no folder at all; the second lies beneath a regular file, where no
    // directory can be created. Either way the level must load and the agent arrive.
    for (const std::filesystem::path& folder : {std::filesystem::path{}, not_a_folder / "data"}) {
        SCOPED_TRACE(folder.string());
        const YardRun run = run_yard(folder);
        EXPECT_EQ(run.stats.builds, 1u);
        EXPECT_TRUE(run.arrived);
    }
    // The file in the way keeps its single byte: the attempt to store a cache must not overwrite
    // it.
    EXPECT_EQ(read_file(not_a_folder), Bytes{'x'});
}

} // namespace
} // namespace fieldops::testing
