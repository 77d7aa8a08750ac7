/*
 * Plays levels with one collectible in a trigger volume and checks when a character inside takes
 * it, what sounds, and how long the object stays afterwards. The item's onDie call raises
 * ammoCount on the Hud, and that value is how the tests see a take. Use is scheduled by frame
 * number in boot(), which comes before play(); characters are then moved into the volume and
 * frames stepped. One level text serves the different item types, with the type name and its
 * fields swapped in.
 */
#include "missions_test_world.hpp"

#include "host/anim/state_machine.hpp"
#include "missions/collectibles.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace fieldops::testing {
namespace {

// The player's capsule and an NPC's, outside the item's volume at x = 5; the item counts for an AmmoMission
// whose exit stays hidden while the item is there.
std::string item_level(const std::string& type, const std::string& fields = R"("ammoSound": "sound:pickup")",
                       const std::string& extra = "") {
    // `extra` is placed before the item's component and must end with a comma; `fields` must hold
    // at least one entry, because a comma and onDie follow it. The volume spans x = 4 to 6, so
    // both characters start well outside.
    return R"({ "objects": [
        { "id": "Player", "tag": "Player", "position": [0, 1, 0], "components": [
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
            { "type": "CapsuleController", "radius": 0.4, "height": 2 } ] },
        { "id": "Npc", "tag": "Enemy", "position": [0, 1, 3], "components": [
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
            { "type": "CapsuleController", "radius": 0.4, "height": 2 } ] },
        { "id": "Item", "tag": "Ammo", "position": [5, 1, 0], "components": [
            { "type": "Collider", "size": [2, 2, 2], "trigger": true }, )" +
           extra + R"({ "type": ")" + type + R"(", )" + fields +
           R"(, "onDie": [ { "call": "@Hud/AmmoMission", "method": "SaveCivilian" } ] } ] },
        { "id": "Hud", "components": [ { "type": "Label" }, { "type": "AmmoMission", "ObjTrigger": "@Exit" } ] },
        { "id": "Exit", "active": false },
        { "id": "Other", "components": [ { "type": "StateMachine", "controller": "anim:civilian" } ] } ] })";
}

class CollectibleTest : public MissionsTest {
protected:
    std::string taken() const { return class_value("AmmoMission", "ammoCount"); }
    void walk_in(const std::string& who) { move(who, {5, 1, 0}); }
    // Frames until the item is taken, at most a few physics steps.
    int frames_until_taken() {
        // Gives the 1-based frame of the take, or -1 after six frames without one, so callers test
        // for a result above zero.
        for (int frames = 1; frames <= 6; ++frames) {
            t->step();
            if (taken() != "0") return frames;
        }
        return -1;
    }
};

TEST_F(CollectibleTest, TakenOnceByThePlayerHoldingUseAndRemovedAfterItsDelay) {
    // Use goes down at frame 20 and stays down. The first ten frames thus test presence without
    // the button, and the player is moved out before the NPC's turn so that Use starts with no
    // player inside.
    boot({press(20, "Use")});
    play(item_level("AmmoCollect"));
    walk_in("Player");
    t->step(10);
    EXPECT_EQ(taken(), "0") << "standing inside without Use";
    move("Player", {0, 1, 0});
    walk_in("Npc");
    t->step(10); // Use held from frame 20
    ASSERT_TRUE(t->world.service<InputLayer>()->button_held("Use"));
    EXPECT_EQ(taken(), "0") << "another character inside";

    walk_in("Player");
    EXPECT_GT(frames_until_taken(), 0);
    EXPECT_THAT(sounds(), ::testing::ElementsAre("sound pickup 5.000,1.000,0.000"));
    // The collider goes off with the take while the object stays for its one-second delay: still
    // there after 0.9 s, gone after 1.1 s.
    EXPECT_FALSE(at("Item").get_component<Collider>()->enabled());

    // Still held: visible, tagged and counted as open for its second, and never taken again.
    run_for(0.9);
    EXPECT_EQ(taken(), "1");
    EXPECT_EQ(sounds().size(), 1u);
    ASSERT_NE(find("Item"), nullptr);
    EXPECT_FALSE(active("Exit"));
    run_for(0.2);
    EXPECT_EQ(find("Item"), nullptr);
    t->step();
    EXPECT_TRUE(active("Exit"));
}

TEST_F(CollectibleTest, WalkingInWithUseHeldTakesItInTheFirstStepInside) {
    // Frames of 0.025 s hold one physics step, reported as the entry, or sometimes two: try each phase.
    for (int before = 1; before <= 4; ++before) {
        SCOPED_TRACE(before);
        boot({press(1, "Use")}, 0.025);
        play(item_level("AmmoCollect"));
        t->step(before);
        walk_in("Player");
        // A single frame has to be enough, so the six-frame helper is not used. The `before`
        // frames shift where this one falls against the physics steps.
        t->step();
        EXPECT_EQ(taken(), "1");
    }
}

TEST_F(CollectibleTest, TwoPlayerCollidersInOneStepTakeItOnce) {
    boot({press(1, "Use")});
    play(item_level("AmmoCollect"));
    // Retagging makes a second collider that qualifies. Both arrive together with Use held, so the
    // first take has to rule out another for the count to stay at 1.
    at("Npc").set_tag("Player");
    walk_in("Player");
    walk_in("Npc");
    t->step(10);
    EXPECT_EQ(taken(), "1");
    EXPECT_EQ(sounds().size(), 1u);
}

TEST_F(CollectibleTest, EachMemberPlaysItsOwnSoundAndWaitsItsOwnDelay) {
    struct Case {
        const char* type;
        const char* sound;
        double delay;
    };
    for (const Case c : {Case{"AmmoCollect", "ammoSound", 1.0}, Case{"BriefcaseCollect", "briefcaseSound", 1.0},
                         Case{"FoodCollect", "foodSound", 1.0}, Case{"GasCollect", "gasSound", 1.0},
                         Case{"FuseCollect", "fuseSound", 0.1}, Case{"MissionCollect", "ammoSound", 0.1},
                         Case{"PageCollect", "PageSound", 0.1}, Case{"TeddyCollect", "teddySound", 0.1},
                         Case{"BombDefuse", "bombSound", 0.05}}) {
        SCOPED_TRACE(c.type);
        boot({press(1, "Use")});
        play(item_level(c.type, std::string(R"(")") + c.sound + R"(": "sound:beep")"));
        walk_in("Player");
        ASSERT_GT(frames_until_taken(), 0);
        EXPECT_THAT(sounds(), ::testing::ElementsAre("sound beep 5.000,1.000,0.000"));
        // With F frames in the delay, the item must still be there F - 2 frames after the take was
        // seen and gone after F + 1. The margin absorbs the truncating division.
        const int frames = static_cast<int>(c.delay / k_dt);
        t->step(frames - 2);
        EXPECT_NE(find("Item"), nullptr);
        t->step(3);
        EXPECT_EQ(find("Item"), nullptr);
        EXPECT_EQ(taken(), "1");
    }
}

TEST_F(CollectibleTest, ARescuedCivilianCheersWithItsOwnAnimatorAndLeavesThreeSecondsLater) {
    boot({press(1, "Use")});
    // The animator field points at Other's machine while the item carries one of its own: the
    // cheer must play on the item's, and Other must stay Idle.
    play(item_level("SaveCivilian", R"("saveSound": "sound:pickup", "animator": "@Other/StateMachine")",
                    R"({ "type": "StateMachine", "controller": "anim:civilian" }, )"));
    walk_in("Player");
    ASSERT_GT(frames_until_taken(), 0);
    EXPECT_EQ(get<StateMachine>("Item").current_state(), "Happy");
    EXPECT_EQ(get<StateMachine>("Other").current_state(), "Idle");
    EXPECT_EQ(sounds().size(), 1u);
    run_for(2.9);
    EXPECT_NE(find("Item"), nullptr);
    run_for(0.2);
    EXPECT_EQ(find("Item"), nullptr);
    EXPECT_EQ(taken(), "1");
}

TEST_F(CollectibleTest, ACivilianWithoutAnimatorOrSoundIsStillRescued) {
    boot({press(1, "Use")});
    // "enabled": true fills the required `fields` slot, leaving both the sound and the animator
    // unset.
    play(item_level("SaveCivilian", R"("enabled": true)"));
    walk_in("Player");
    EXPECT_GT(frames_until_taken(), 0);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(CollectibleTest, ABombIsDefusedByThePlayerWalkingInWithoutAButton) {
    boot();
    play(item_level("BombDefuse", R"("bombSound": "sound:beep")"));
    // The NPC stays inside while the player comes in, so it is the player's entry that counts. Two
    // extra frames then show it counted once.
    walk_in("Npc");
    t->step(5);
    EXPECT_EQ(taken(), "0");
    walk_in("Player");
    EXPECT_GT(frames_until_taken(), 0);
    t->step(2);
    EXPECT_EQ(taken(), "1");
    EXPECT_THAT(sounds(), ::testing::ElementsAre("sound beep 5.000,1.000,0.000"));
}

TEST_F(CollectibleTest, NothingIsTakenOrRemovedWhileTimeStandsStill) {
    boot({press(1, "Use")});
    play(item_level("AmmoCollect"));
    // Time stops before the player moves, so the frozen frames must not register it as inside.
    t->world.set_time_scale(0.0f);
    walk_in("Player");
    t->step(100);
    EXPECT_EQ(taken(), "0");

    t->world.set_time_scale(1.0f);
    ASSERT_GT(frames_until_taken(), 0);
    // The removal delay follows scaled time too: 300 frozen frames do not use it up, and 1.1 s of
    // running time then completes the one second.
    t->world.set_time_scale(0.0f);
    t->step(300);
    EXPECT_NE(find("Item"), nullptr);
    t->world.set_time_scale(1.0f);
    run_for(1.1);
    EXPECT_EQ(find("Item"), nullptr);
}

// Use pressed while the player already stands inside: the item is judged in every step inside, not only on
// the step the player came in.
TEST_F(CollectibleTest, PressingUseWhileAlreadyInsideTakesTheItem) {
    struct Case {
        const char* type;
        const char* sound;
    };
    // BombDefuse is absent because it acts on entry and needs no button; its own test follows.
    for (const Case c :
         {Case{"AmmoCollect", "ammoSound"}, Case{"BriefcaseCollect", "briefcaseSound"},
          Case{"FoodCollect", "foodSound"}, Case{"GasCollect", "gasSound"}, Case{"FuseCollect", "fuseSound"},
          Case{"MissionCollect", "ammoSound"}, Case{"PageCollect", "PageSound"}, Case{"TeddyCollect", "teddySound"},
          Case{"SaveCivilian", "saveSound"}}) {
        SCOPED_TRACE(c.type);
        boot({press(30, "Use")});
        play(item_level(c.type, std::string(R"(")") + c.sound + R"(": "sound:beep")"));
        walk_in("Player");
        // These 28 frames end before the press at frame 30, and the six that frames_until_taken()
        // allows reach past it.
        t->step(28);
        ASSERT_EQ(taken(), "0") << "inside, Use not yet pressed";
        EXPECT_GT(frames_until_taken(), 0);
        EXPECT_EQ(sounds().size(), 1u);
    }
}

// A bomb judges the collider that comes in, at the moment it comes in: one already inside that only then
// counts as the player sets nothing off, and the same one walking in again does.
TEST_F(CollectibleTest, ABombActsOnEntryNotOnStay) {
    boot();
    play(item_level("BombDefuse", R"("bombSound": "sound:beep")"));
    walk_in("Npc");
    t->step(5);
    at("Npc").set_tag("Player");
    t->step(10);
    EXPECT_EQ(taken(), "0");
    EXPECT_TRUE(sounds().empty());

    move("Npc", {0, 1, 3});
    t->step(5);
    walk_in("Npc");
    EXPECT_GT(frames_until_taken(), 0);
}

} // namespace
} // namespace fieldops::testing
