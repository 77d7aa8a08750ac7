#include "npc_framework_rig.hpp"

#include "npc/npc_spawn_point.hpp"
#include "npc/waypoint_route.hpp"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

namespace fieldops::testing {
namespace {

// A content folder of its own: the NPC fixtures' sounds and animations, and a soldier prefab.
struct SoldierContent {
    SoldierContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "npc-spawn-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        std::filesystem::create_directory(dir / "prefabs");
        // Copies: the loader takes no asset that leads outside its content folder.
        for (const char* assets : {"sounds", "anims"})
            std::filesystem::copy(fixtures_dir() / "npc" / assets, dir / assets,
                                  std::filesystem::copy_options::recursive);
        std::ofstream(dir / "prefabs" / "soldier.json") << R"({ "id": "soldier", "tag": "Enemy",
            "components": [ { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0] },
                { "type": "NavAgent" }, { "type": "NpcWeapon" }, { "type": "CharacterHealth" },
                { "type": "StateMachine", "controller": "anim:npc" },
                { "type": "AI", "factionNum": 2, "standWatch": true, "walkOnPatrol": true, "firstWaypoint": 7 } ] })";
    }
    ~SoldierContent() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

struct NpcSpawnPointTest : SoldierContent, NpcFrameworkRig {
    NpcSpawnPointTest() : NpcFrameworkRig(dir) {}

    // A spawner at (3, 0, 3) with its fields, and a route of two waypoints.
    void load_spawner(const std::string& fields) {
        load(R"(, { "id": "P1", "position": [10, 0, 0] }, { "id": "P2", "position": [0, 0, 10] },
                 { "id": "Route", "components": [ { "type": "WaypointRoute", "wayPoints": ["@P1", "@P2"] } ] },
                 { "id": "Spawner", "position": [3, 0, 3], "rotation": [0, 90, 0], "components": [
                     { "type": "NpcSpawnPoint", "prefab": "prefab:soldier", "waypointRoute": "@Route/WaypointRoute")" +
                 fields + " } ] }",
             0.0f, -20.0f);
    }
    NpcSpawnPoint& spawner() const { return get<NpcSpawnPoint>("Spawner"); }
    // Every NPC in the level, alive or dead.
    std::size_t made() const { return npcs().size(); }
};

TEST_F(NpcSpawnPointTest, ANewNpcIsToldItsSpawnerItsModeAndItsRouteAndSentOnItsWay) {
    const struct {
        const char* what;
        std::string fields;
        bool hunting;
        std::int32_t first_waypoint;
        const char* goal; // where it was sent running; none leaves its post where it stands
    } cases[] = {
        {"to its route's waypoint", R"(, "waypointNumber": 2)", false, 2, "P2"},
        {"to the first waypoint by default", "", false, 1, "P1"},
        {"a waypoint the route lacks", R"(, "waypointNumber": 3)", false, 3, nullptr},
        {"hunting the player", R"(, "huntPlayer": true, "waypointNumber": 2)", true, 2, "Player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_spawner(c.fields);
        ASSERT_EQ(spawner().spawnedNpcs.size(), 1u);
        AI& npc = *spawner().spawnedNpcs.front();
        EXPECT_EQ(npc.npcSpawnPoint, &spawner());
        EXPECT_TRUE(npc.spawned);
        EXPECT_EQ(npc.huntPlayer, c.hunting);
        EXPECT_EQ(npc.waypointRoute, &get<WaypointRoute>("Route"));
        EXPECT_FALSE(npc.walkOnPatrol) << "runs to its first waypoint";
        EXPECT_FALSE(npc.standWatch);
        EXPECT_EQ(npc.firstWaypoint, c.first_waypoint);
        EXPECT_EQ(npc.transform().position(), at("Spawner").transform().position());
        EXPECT_EQ(npc.orderedMove, c.goal != nullptr);
        if (c.goal != nullptr) {
            EXPECT_EQ(npc.startPosition, at(c.goal).transform().position());
        }
        EXPECT_EQ(npc.factionNum, 2) << "the prefab's own fields stay";

        // Its spawn looks for the mesh once, not once for its activation and once for its spawner: with no
        // mesh in this level that is one message.
        const auto off_mesh = [this] {
            return std::count_if(t.log().begin(), t.log().end(), [](const std::string& line) {
                return line.find("can't find Navmesh") != std::string::npos;
            });
        };
        const auto before = off_mesh();
        t.step(10);
        EXPECT_EQ(off_mesh() - before, 1);
    }
}

TEST_F(NpcSpawnPointTest, KeepsItsCountAliveOneNpcPerInterval) {
    const struct {
        const char* what;
        std::string fields;
        // After this many seconds of play, this many alive (and this many made in all); a negative time
        // kills the oldest NPC alive first.
        std::vector<std::tuple<float, std::size_t, std::size_t>> steps;
    } cases[] = {
        {"one by default", "", {{0.0f, 1, 1}, {12.0f, 1, 1}}},
        {"one more every interval up to the count",
         R"(, "count": 3, "interval": 1)",
         {{0.0f, 1, 1}, {1.0f, 2, 2}, {2.0f, 3, 3}, {5.0f, 3, 3}}},
        {"a dead one is replaced at the next interval",
         R"(, "count": 2, "interval": 1)",
         {{1.0f, 2, 2}, {-0.5f, 1, 2}, {0.5f, 2, 3}, {3.0f, 2, 3}}},
        {"none", R"(, "count": 0, "interval": 1)", {{0.0f, 0, 0}, {3.0f, 0, 0}}},
        {"every frame with no interval", R"(, "count": 3, "interval": 0)", {{0.04f, 3, 3}, {1.0f, 3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load_spawner(c.fields);
        float played = 0.0f;
        for (const auto& [seconds, alive, made_in_all] : c.steps) {
            if (seconds < 0.0f) get<CharacterHealth>(spawner().spawnedNpcs.front()->owner().path()).ApplyDamage(1e6f);
            const float until = played + std::abs(seconds);
            for (; played < until - 1e-4f; played += static_cast<float>(k_dt)) t.step();
            SCOPED_TRACE("at " + std::to_string(played) + " s");
            EXPECT_EQ(spawner().alive(), alive);
            EXPECT_EQ(made(), made_in_all);
        }
    }
}

} // namespace
} // namespace fieldops::testing
