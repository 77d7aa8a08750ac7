/*
 * Moves a player and a guard in and out of a trigger volume and checks that the hand icon follows
 * the player's presence alone. The steps share one level, so each row starts from where the last
 * left both movers.
 */
#include "interaction_test_world.hpp"

namespace fieldops::testing {
namespace {

using ShowUseIconTest = InteractionTest;

// A zone at the origin with the icon; a mover of each tag stands 10 units away until the test walks it in.
constexpr const char* k_zone_level = R"({ "objects": [
    { "id": "Hand" },
    { "id": "Zone", "components": [ { "type": "Collider", "size": [2, 2, 2], "trigger": true },
        { "type": "ShowUseIcon", "handIconObject": "@Hand" } ] },
    { "id": "Player", "tag": "Player", "position": [10, 0, 0], "components": [
        { "type": "Collider", "size": [0.5, 0.5, 0.5] }, { "type": "Body", "kinematic": true } ] },
    { "id": "Guard", "tag": "Enemy", "position": [-10, 0, 0], "components": [
        { "type": "Collider", "size": [0.5, 0.5, 0.5] }, { "type": "Body", "kinematic": true } ] } ] })";

TEST_F(ShowUseIconTest, TheHandShowsWhileThePlayerStandsInTheZoneAndForNobodyElse) {
    play(k_zone_level);
    EXPECT_FALSE(shown("Hand")) << "hidden before the first frame";
    // The move is a jump, and the 0.1 s after it gives physics time to report who entered or left.
    const auto walk = [&](const char* who, Vec3 to) {
        at(who).transform().set_position(to);
        run(0.1);
    };
    struct Step {
        const char* who;
        Vec3 to;
        bool hand;
    };
    // The order matters: the guard is still inside when the player enters, so its leaving is tried
    // with the icon up. The zone spans -1 to 1, so the player's move to x = 0.5 stays inside and
    // must not hide the hand.
    for (const Step& s : {
             Step{"Guard", {0, 0, 0}, false},
             Step{"Player", {0, 0, 0}, true},
             Step{"Guard", {-10, 0, 0}, true}, // someone else leaving changes nothing
             Step{"Player", {0.5f, 0, 0}, true},
             Step{"Player", {10, 0, 0}, false},
         }) {
        SCOPED_TRACE(std::string(s.who) + " to x=" + std::to_string(s.to.x));
        walk(s.who, s.to);
        EXPECT_EQ(shown("Hand"), s.hand);
    }
}

} // namespace
} // namespace fieldops::testing
