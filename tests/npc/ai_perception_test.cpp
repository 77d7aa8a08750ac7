/*
 * Calls the NPC's perception by hand and reads back what one pass leaves in its fields: whether
 * the target is seen, heard or dropped, and what is aimed at. Most tests start with place, then
 * write the target, alert and player fields, make the call and check the result. Those fields must
 * be written after place, because they belong to the scene it loads. No frame runs between such a
 * call and its checks, so the clock stands still and times can be compared with now() plus an
 * offset.
 */
#include "npc/ai_test_world.hpp"

#include <gtest/gtest.h>

namespace fieldops::testing {
namespace {

// One NPC at the origin facing +z, past its grace second, with its loops stopped so that each test calls
// CanSeeTarget itself as a loop pass would.
struct AiPerception : AiTest {
    // The default faction 2 is one that treats the player as an enemy; the cases below use faction
    // 1 for a friendly NPC. Objects in `more` are complete JSON objects, added after the NPC.
    void place(Vec3 player, const std::string& ai_fields = R"("factionNum": 2)",
               const std::vector<std::string>& more = {}) {
        std::vector<std::string> objects = {npc("Npc", Vec3(0.0f), ai_fields)};
        objects.insert(objects.end(), more.begin(), more.end());
        load(objects, player);
        settle();
        // Comes after settle, which needs the spawn routine to run to its end. A loop left running
        // could change the target a test sets.
        ai().stop_all_routines();
    }
    Transform* player_transform() const { return &at("Player").transform(); }
    Transform* lean_transform() const { return &at("Player/Lean").transform(); }
    // The aim point is the target's position raised by targetEyeHeight. 0.5 m up lies within the
    // player's capsule, which reaches from the floor to 2 m, so a clear ray ends on the player.
    void aim_at_player() {
        ai().target = player_transform();
        ai().targetEyeHeight = 0.5f;
    }
};

// The same call with the same target is made on either side of the grace second, at about 0.5 s
// and 1.2 s. The scene is loaded without place, whose settle would already have used up that
// second. With the loops stopped, the second result comes from the direct call.
TEST_F(AiPerception, TheFirstSecondAfterSpawningChangesNothing) {
    load({npc("Npc", Vec3(0.0f), R"("factionNum": 2)")}, Vec3(0.0f, 0.0f, 10.0f));
    run(0.5f);
    ai().stop_all_routines();
    aim_at_player();
    ai().CanSeeTarget();
    EXPECT_FALSE(ai().targetVisible);
    EXPECT_EQ(ai().targetPos, Vec3(0.0f)) << "not even the aim point is taken";
    run(0.7f);
    ai().CanSeeTarget();
    EXPECT_TRUE(ai().targetVisible);
}

TEST_F(AiPerception, ADisabledTargetNpcIsDroppedWithWhatWasHeardOfIt) {
    place(Vec3(0.0f, 0.0f, 40.0f), R"("factionNum": 2)", {npc("Enemy", Vec3(0.0f, 0.0f, 8.0f))});
    AI& enemy = ai("Enemy");
    // A target NPC is held in two fields, its transform and its AI component, and the test sets
    // both, over whatever was picked while the scene settled.
    ai().target = &at("Enemy").transform();
    ai().TargetAIComponent = &enemy;
    ai().targetEyeHeight = enemy.eyeHeight;
    ai().CanSeeTarget();
    EXPECT_TRUE(ai().targetVisible);

    // Set by hand so that the check below proves it is cleared. The first call has shown the enemy
    // visible, so the loss that follows comes from disabling it.
    ai().heardTarget = true;
    enemy.set_enabled(false);
    ai().CanSeeTarget();
    EXPECT_EQ(ai().target, nullptr);
    EXPECT_EQ(ai().TargetAIComponent, nullptr);
    EXPECT_FALSE(ai().targetVisible);
    EXPECT_FALSE(ai().heardTarget);
}

// The player's unsilenced shot is heard for 2 s, except just after the player let go of a carried object.
TEST_F(AiPerception, HearingTheShotOfThePlayer) {
    struct Case {
        const char* name;
        const char* fields;
        float shot_ago;
        bool silenced;
        float dropped_ago;
        bool heard;
    };
    // Each refused case changes one thing from the fresh shot: 2.5 s is past the 2 s of hearing,
    // 10 m is past a listenRange of 5, and a drop 2 s ago still deafens where one 10 s ago does
    // not.
    const Case cases[] = {
        {.name = "a fresh shot",
         .fields = R"("factionNum": 2)",
         .shot_ago = 1.0f,
         .silenced = false,
         .dropped_ago = 10.0f,
         .heard = true},
        {.name = "silenced",
         .fields = R"("factionNum": 2)",
         .shot_ago = 1.0f,
         .silenced = true,
         .dropped_ago = 10.0f,
         .heard = false},
        {.name = "a stale shot",
         .fields = R"("factionNum": 2)",
         .shot_ago = 2.5f,
         .silenced = false,
         .dropped_ago = 10.0f,
         .heard = false},
        {.name = "right after a drop",
         .fields = R"("factionNum": 2)",
         .shot_ago = 1.0f,
         .silenced = false,
         .dropped_ago = 2.0f,
         .heard = false},
        {.name = "out of earshot",
         .fields = R"("factionNum": 2, "listenRange": 5)",
         .shot_ago = 1.0f,
         .silenced = false,
         .dropped_ago = 10.0f,
         .heard = false},
        {.name = "friendly, never hurt",
         .fields = R"("factionNum": 1)",
         .shot_ago = 1.0f,
         .silenced = false,
         .dropped_ago = 10.0f,
         .heard = false},
        {.name = "friendly, hurt by the player",
         .fields = R"("factionNum": 1, "playerAttacked": true)",
         .shot_ago = 1.0f,
         .silenced = false,
         .dropped_ago = 10.0f,
         .heard = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(Vec3(0.0f, 0.0f, -10.0f), c.fields); // behind the NPC: heard, not seen
        // Ages become absolute times here. The result may be negative early in a run, which does
        // no harm to a comparison of differences.
        gun().shootStartTime = now() - c.shot_ago;
        gun().silentShots = c.silenced;
        player().dropTime = now() - c.dropped_ago;
        ai().target = nullptr; // whatever the registry picked
        ai().CanSeeTarget();
        EXPECT_EQ(ai().heardPlayer, c.heard);
        EXPECT_EQ(ai().target, c.heard ? player_transform() : nullptr);
        if (c.heard) {
            // timeout is a point in time, not a duration: the NPC stays alerted until 6 s from
            // now.
            EXPECT_FLOAT_EQ(ai().timeout, now() + 6.0f);
            EXPECT_FLOAT_EQ(ai().targetEyeHeight, 0.5f);
        }
    }
}

// Within range, an alerted NPC aims at the lean object of a player leaning out farther than 2 m away, and back
// at the player once the player is closer than 2 m or upright. At exactly 2 m neither switch happens.
TEST_F(AiPerception, TheLeanObjectIsTargetedOnlyFromAfarWhileThePlayerLeans) {
    struct Case {
        const char* name;
        float distance;
        float lean;
        bool alerted;
        bool from_lean; // the target before the test: the lean object, else the player
        bool to_lean;
    };
    // from_lean matters at 2 m, where the old target is kept whichever it was. Out of range the
    // lean of 0.05 would switch the target back to the player, as it does at 10 m, so keeping the
    // lean object shows that distance stopped the switch.
    const Case cases[] = {
        {.name = "leaning far off",
         .distance = 10.0f,
         .lean = 0.5f,
         .alerted = true,
         .from_lean = false,
         .to_lean = true},
        {.name = "leaning, unalerted",
         .distance = 10.0f,
         .lean = 0.5f,
         .alerted = false,
         .from_lean = false,
         .to_lean = false},
        {.name = "barely leaning",
         .distance = 10.0f,
         .lean = 0.05f,
         .alerted = true,
         .from_lean = true,
         .to_lean = false},
        {.name = "close by", .distance = 1.5f, .lean = 0.5f, .alerted = true, .from_lean = true, .to_lean = false},
        {.name = "at 2 m, upright target",
         .distance = 2.0f,
         .lean = 0.5f,
         .alerted = true,
         .from_lean = false,
         .to_lean = false},
        {.name = "at 2 m, leaning target",
         .distance = 2.0f,
         .lean = 0.5f,
         .alerted = true,
         .from_lean = true,
         .to_lean = true},
        {.name = "out of range", .distance = 35.0f, .lean = 0.05f, .alerted = true, .from_lean = true, .to_lean = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eye and chest at the same height, so that the distance is the one on the floor.
        place(Vec3(0.0f, 0.0f, c.distance), R"("factionNum": 2, "eyeHeight": 0.5)");
        // Negative on purpose: a lean of -0.5 has to count as leaning, so the size decides and not
        // the sign.
        player().leanAmt = -c.lean;
        ai().heardPlayer = c.alerted;
        ai().target = c.from_lean ? lean_transform() : player_transform();
        // The lean object is its own aim point and needs no height added, unlike the player.
        ai().targetEyeHeight = c.from_lean ? 0.0f : 0.5f;
        ai().CanSeeTarget();
        EXPECT_EQ(ai().target, c.to_lean ? lean_transform() : player_transform());
        EXPECT_FLOAT_EQ(ai().targetEyeHeight, c.to_lean ? 0.0f : 0.5f);
    }
}

// An unalerted NPC does not see a player behind it, unless the player sprints.
TEST_F(AiPerception, ThePlayerBehindAnUnalertedNpcIsUnseenUnlessSprinting) {
    struct Case {
        const char* name;
        Vec3 player;
        bool sprinting;
        bool alerted;
        bool seen;
    };
    // The side case stands at about 96 degrees from the NPC's facing, slightly to its rear, and is
    // still seen: being behind takes more than a negative z.
    const Case cases[] = {
        {.name = "in front", .player = Vec3(0.0f, 0.0f, 10.0f), .sprinting = false, .alerted = false, .seen = true},
        {.name = "behind", .player = Vec3(0.0f, 0.0f, -10.0f), .sprinting = false, .alerted = false, .seen = false},
        {.name = "well off to the side",
         .player = Vec3(10.0f, 0.0f, -1.0f),
         .sprinting = false,
         .alerted = false,
         .seen = true},
        {.name = "behind, sprinting",
         .player = Vec3(0.0f, 0.0f, -10.0f),
         .sprinting = true,
         .alerted = false,
         .seen = true},
        {.name = "behind, searched for",
         .player = Vec3(0.0f, 0.0f, -10.0f),
         .sprinting = false,
         .alerted = true,
         .seen = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.player);
        player().sprintActive = c.sprinting;
        // A timeout still to come is what marks the NPC as searching.
        if (c.alerted) ai().timeout = now() + 3.0f;
        aim_at_player();
        ai().CanSeeTarget();
        EXPECT_EQ(ai().targetVisible, c.seen);
        // The flag is expected only where being behind hides the player, so a sprinting or
        // searched-for player behind leaves it false.
        EXPECT_EQ(ai().playerIsBehind, !c.seen);
    }
}

// What the sight ray meets on its way: nothing, a wall, or a player the NPC has no quarrel with.
TEST_F(AiPerception, TheSightRayIsClearUnlessSomethingElseOrAnUnprovokingPlayerIsInTheWay) {
    // Spans x from -2 to 2 and y from -0.5 to 1.5, halfway to the player, so it covers the ray.
    // The second wall differs only in its layer.
    const std::string wall = R"({ "id": "Wall", "position": [0, 0.5, 5], "components": [
        { "type": "Collider", "size": [4, 2, 0.2] } ] })";
    const std::string hidden_wall = R"({ "id": "Wall", "layer": 5, "position": [0, 0.5, 5], "components": [
        { "type": "Collider", "size": [4, 2, 0.2] } ] })";
    struct Case {
        const char* name;
        const char* fields;
        std::string more;
        bool seen;
    };
    const Case cases[] = {
        {.name = "open ground", .fields = R"("factionNum": 2)", .more = "", .seen = true},
        {.name = "a wall between", .fields = R"("factionNum": 2)", .more = wall, .seen = false},
        {.name = "a wall on a layer sight ignores", .fields = R"("factionNum": 2)", .more = hidden_wall, .seen = true},
        {.name = "friendly, never hurt", .fields = R"("factionNum": 1)", .more = "", .seen = false},
        {.name = "friendly, hurt by the player",
         .fields = R"("factionNum": 1, "playerAttacked": true)",
         .more = "",
         .seen = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> more;
        // An empty string would leave a stray comma in the scene's object list.
        if (!c.more.empty()) more.push_back(c.more);
        place(Vec3(0.0f, 0.0f, 10.0f), c.fields, more);
        aim_at_player();
        ai().CanSeeTarget();
        EXPECT_EQ(ai().targetVisible, c.seen);
        // A friendly NPC reports its sight as blocked even though the ray reaches the player
        // unhindered.
        EXPECT_EQ(ai().sightBlocked, !c.seen);
        if (c.seen) {
            EXPECT_EQ(ai().attackHit.object, &at("Player"));
        }
    }
}

// The marker has no collider, and equal eye heights keep the ray level above the floor, so it
// meets nothing on the way.
TEST_F(AiPerception, ARayThatHitsNothingIsAClearSight) {
    place(Vec3(0.0f, 0.0f, 40.0f), R"("factionNum": 2)", {R"({ "id": "Marker", "position": [3, 0, 6] })"});
    ai().target = &at("Marker").transform();
    ai().TargetAIComponent = &ai(); // any enabled NPC: a target that is neither player nor lean object
    ai().targetEyeHeight = ai().eyeHeight;
    ai().CanSeeTarget();
    EXPECT_TRUE(ai().targetVisible);
}

// The enemy is 5 m past the attackRange of 20. Its attackTime marks it as fighting, which makes it
// heard at 10 m in the next test, but not here. Sight counts as blocked although nothing stands
// between them.
TEST_F(AiPerception, ATargetBeyondRangeIsNeitherSeenNorHeardFighting) {
    place(Vec3(0.0f, 0.0f, 40.0f), R"("factionNum": 2, "attackRange": 20)", {npc("Enemy", Vec3(0.0f, 0.0f, 25.0f))});
    AI& enemy = ai("Enemy");
    ai().target = &at("Enemy").transform();
    ai().TargetAIComponent = &enemy;
    enemy.attackTime = now() + 2.0f;
    ai().CanSeeTarget();
    EXPECT_FALSE(ai().targetVisible);
    EXPECT_TRUE(ai().sightBlocked);
    EXPECT_FALSE(ai().heardTarget);
}

TEST_F(AiPerception, AFightingTargetNpcBehindAWallIsHeardWithinListenRange) {
    place(Vec3(0.0f, 0.0f, 40.0f), R"("factionNum": 2)",
          {npc("Enemy", Vec3(0.0f, 0.0f, 10.0f)), R"({ "id": "Wall", "position": [0, 0.5, 5], "components": [
              { "type": "Collider", "size": [4, 2, 0.2] } ] })"});
    AI& enemy = ai("Enemy");
    ai().target = &at("Enemy").transform();
    ai().TargetAIComponent = &enemy;
    ai().CanSeeTarget();
    EXPECT_FALSE(ai().heardTarget) << "a quiet enemy behind a wall";
    // An attackTime in the future is what makes the enemy audible; nothing else changes between
    // the two calls.
    enemy.attackTime = now() + 2.0f;
    ai().CanSeeTarget();
    EXPECT_TRUE(ai().heardTarget);
    EXPECT_FLOAT_EQ(ai().timeout, now() + 6.0f);
    EXPECT_FALSE(ai().targetVisible);
}

// The alert fields are set first so that their reset shows. The enemy is disabled after it became
// the target, with no perception pass in between to drop it, so SearchTarget has to notice by
// itself.
TEST_F(AiPerception, SearchingForANpcThatWasJustDisabledEndsTheSearch) {
    place(Vec3(0.0f, 0.0f, 40.0f), R"("factionNum": 2)", {npc("Enemy", Vec3(0.0f, 0.0f, 10.0f))});
    ai().target = &at("Enemy").transform();
    ai().TargetAIComponent = &ai("Enemy");
    ai().timeout = now() + 4.0f;
    ai().damaged = true;
    ai("Enemy").set_enabled(false);
    ai().SearchTarget(ai().lastVisibleTargetPosition);
    EXPECT_EQ(ai().timeout, 0.0f);
    EXPECT_FALSE(ai().damaged);
    EXPECT_FALSE(get<NavAgent>("Npc").has_path()) << "it does not move";
}

} // namespace
} // namespace fieldops::testing
