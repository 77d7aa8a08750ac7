/*
 * Fires an NPC's weapon in small levels written as JSON and checks who gets hurt. Each case loads
 * its own level, writes the aim point into the shooter's AI and calls FireShot directly, so the
 * shot does not depend on the NPC having seen anything. The outcome is read from the trace events,
 * the hit points left and the recorded sounds. One test follows a single unspread shot past range
 * limits and obstacles; the other counts hits over many shots to bound how far they stray.
 */
#include "npc_framework_rig.hpp"

#include "host/framework/player_status.hpp"
#include "npc/npc_weapon.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;

using NpcWeaponTest = NpcFrameworkRig;

constexpr float k_eye = 0.4f; // m, the NPCs' default eye height

// A box with hit points, centred at eye height z m ahead of an NPC at the origin.
std::string box(const std::string& id, float z, float size, float hit_points = 1000.0f) {
    // The text opens with a comma because it is appended after another object of the level, which
    // also lets boxes be chained. The literal 0.4 must match k_eye, or level shots would miss the
    // smallest boxes.
    return R"(, { "id": ")" + id + R"(", "position": [0, 0.4, )" + std::to_string(z) +
           R"(], "components": [ { "type": "Collider", "size": [)" + std::to_string(size) + ", " +
           std::to_string(size) + ", " + std::to_string(size) + R"(] }, { "type": "CharacterHealth", "hitPoints": )" +
           std::to_string(hit_points) + " } ] }";
}

TEST_F(NpcWeaponTest, AShotHurtsTheFirstCharacterOnTheLineToTheAimPointWithinRange) {
    const std::string weapon =
        R"(, { "type": "NpcWeapon", "damage": 10, "range": 20, "fireSound": "sound:taunt1", "spread": 0 })";
    // A player_z of -50 keeps the player behind the shooter, out of the line of fire. The number
    // in a hit line is the damage, not the distance: the wall stands 5 m away and still gives
    // 10.000. The 1 m box at 21 m begins at 20.5 m, past the range of 20. Aiming at the eye itself
    // gives a direction of zero length, and the box just ahead must then stay unhurt.
    const struct {
        const char* what;
        std::string more;
        float player_z;
        Vec3 aim;
        std::vector<std::string> hits;
        float player_hit_points_after;
    } cases[] = {
        {"in range", box("Target", 10, 1), -50, {0, k_eye, 10}, {"hit Target 10.000"}, 100},
        {"beyond range", box("Target", 21, 1), -50, {0, k_eye, 21}, {}, 100},
        {"behind a wall",
         box("Wall", 5, 3, 1e9f) + box("Target", 10, 1),
         -50,
         {0, k_eye, 10},
         {"hit Wall 10.000"},
         100},
        {"health on the parent of the hit part",
         R"(, { "id": "Npc2", "position": [0, 0, 10], "components": [ { "type": "CharacterHealth" } ],
               "children": [ { "id": "Head", "position": [0, 0.4, 0],
                   "components": [ { "type": "Collider", "size": [0.4, 0.4, 0.4] } ] } ] })",
         -50,
         {0, k_eye, 10},
         {"hit Npc2 10.000"},
         100},
        {"the player", "", 8, {0, 0.5f, 8}, {}, 90},
        {"aiming at its own eye", box("Target", 0.3f, 0.1f), -50, {0, k_eye, 0}, {}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(R"(, { "id": "Shooter", "components": [ { "type": "AI" }, { "type": "CharacterHealth" })" + weapon +
                 " ] }" + c.more,
             0.0f, c.player_z);
        ai("Shooter").lastVisibleTargetPosition = c.aim;
        // Counted after load, so that only the sound of the shot is measured.
        const std::size_t sounds_before = audio.records().size();

        get<NpcWeapon>("Shooter").FireShot();

        EXPECT_THAT(events("shot"), ElementsAre("shot Shooter"));
        EXPECT_EQ(events("hit"), c.hits);
        // A wound to the player writes no hit line, so it shows only here: 100 - 10 = 90.
        EXPECT_FLOAT_EQ(get<PlayerStatus>("Player").hitPoints, c.player_hit_points_after);
        ASSERT_EQ(audio.records().size(), sounds_before + 1);
        EXPECT_EQ(audio.records().back().clip, "taunt1");
        EXPECT_EQ(audio.records().back().position, Vec3{0.0f}) << "at the NPC";
    }
}

TEST_F(NpcWeaponTest, ShotsStrayInsideTheSpreadConeOnly) {
    constexpr int k_shots = 40;
    const struct {
        const char* what;
        float spread; // degrees
        float size;   // m, the target's width 10 m away
        bool all_hit;
    } cases[] = {
        {"no spread hits a small target every time", 0.0f, 0.1f, true},
        {"a spread misses a small target", 10.0f, 0.1f, false},
        {"a spread never leaves its cone", 10.0f, 3.6f, true}, // tan(10 deg) x 10 m = 1.76 m either way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(R"(, { "id": "Shooter", "components": [ { "type": "AI" },
                 { "type": "NpcWeapon", "damage": 1, "spread": )" +
             std::to_string(c.spread) + " } ] }" + box("Target", 10, c.size));
        ai("Shooter").lastVisibleTargetPosition = Vec3{0.0f, k_eye, 10.0f};
        for (int i = 0; i < k_shots; ++i) get<NpcWeapon>("Shooter").FireShot();
        // Each hit costs 1 point, so the points lost are the number of hits; 1000 points outlast
        // the 40 shots.
        const float hits = 1000.0f - get<CharacterHealth>("Target").hitPoints;
        if (c.all_hit) EXPECT_FLOAT_EQ(hits, static_cast<float>(k_shots));
        else EXPECT_LT(hits, static_cast<float>(k_shots) / 2.0f);
    }
}

} // namespace
} // namespace fieldops::testing
