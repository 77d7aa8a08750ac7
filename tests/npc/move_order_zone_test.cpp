/*
 * Checks a trigger zone that sends an NPC to a point while the player is inside, plays one clip,
 * and turns the NPC to the player once it is there. The rig has no navigation mesh, so the NPC
 * can't walk: the test places it by hand on either side of the arrival distance and steps frames
 * to let the zone react.
 */
#include "npc_framework_rig.hpp"

#include "npc/move_order_zone.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using MoveOrderZoneTest = NpcFrameworkRig;

const Vec3 k_point{10.0f, 0.0f, 10.0f};

// A friendly NPC at (10, 0, 0), its goal at k_point, and a zone around the player at the origin (a
// kinematic body, so that the player standing still is heard inside it).
std::string zone_level(const std::string& zone_fields, const std::string& npc_fields = "") {
    return NpcFrameworkRig::npc("Npc", 1, 10, 0, npc_fields) + R"(, { "id": "Goal", "position": [10, 0, 10] },
        { "id": "Zone", "layer": 2, "components": [ { "type": "Collider", "size": [4, 4, 4], "trigger": true },
            { "type": "Body", "kinematic": true, "gravity": false },
            { "type": "MoveOrderZone", "npc": "@Npc/AI", "point": "@Goal", "clips": ["sound:follow1", "sound:follow2"])" +
           zone_fields + " } ] }";
}

TEST_F(MoveOrderZoneTest, ThePlayerInsideSendsTheNpcOnceAndItTurnsToThePlayerOnArrival) {
    load(zone_level(R"(, "run": true)"), 0.0f, 0.0f);
    t.step(3);
    AI& npc = ai("Npc");
    EXPECT_EQ(npc.startPosition, k_point);
    EXPECT_TRUE(npc.orderedMove) << "run";
    EXPECT_TRUE(npc.followed);
    ASSERT_EQ(audio.records().size(), 1u);
    EXPECT_THAT(audio.records().back().clip, ::testing::AnyOf("follow1", "follow2"));

    // The player is still inside the zone, so a second order in the next ten frames would put
    // k_point back here.
    npc.startPosition = Vec3{0.0f};
    t.step(10);
    EXPECT_EQ(npc.startPosition, Vec3{0.0f}) << "once";
    EXPECT_EQ(audio.records().size(), 1u);

    // Not there yet at 2.6 m; there at 2.5.
    npc.cancelRotate = true;
    at("Npc").transform().set_position(k_point + Vec3{2.6f, 0.0f, 0.0f});
    t.step();
    EXPECT_TRUE(npc.followed);
    at("Npc").transform().set_position(k_point + Vec3{0.0f, 0.0f, 2.5f});
    t.step();
    EXPECT_FALSE(npc.followed);
    EXPECT_FALSE(npc.cancelRotate);
    EXPECT_TRUE(npc.turning) << "toward the player";
    EXPECT_FALSE(get<MoveOrderZone>("Zone").enabled());
}

// Each row blocks the order in one way while the player stands inside the zone. The first asks for
// a tag other than the player's, and the last starts the NPC with the flag that an order sets.
TEST_F(MoveOrderZoneTest, NoOrderWithoutItsTagAnEnabledNpcOrWhileTheNpcIsOnItsWay) {
    const struct {
        const char* what;
        std::string zone_fields;
        std::string npc_fields;
    } cases[] = {
        {"another tag", R"(, "tag": "GoodGuy")", ""},
        {"the NPC switched off", "", R"(, "enabled": false)"},
        {"the NPC on its way already", "", R"(, "followed": true)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(zone_level(c.zone_fields, c.npc_fields), 0.0f, 0.0f);
        t.step(5);
        EXPECT_NE(ai("Npc").startPosition, k_point);
        EXPECT_FALSE(ai("Npc").orderedMove);
        EXPECT_TRUE(audio.records().empty());
    }
}

} // namespace
} // namespace fieldops::testing
