/*
 * Runs the components that end a level in a headless world: panels that freeze time and store a
 * released level, trigger exits that fade before loading the next scene, and the mission-failed
 * screen. Tests boot, play a scene given as JSON, then act and step, since scene loads and trigger
 * contacts show only once a frame has run. Results are read from the settings store, time scale,
 * volume, cursor and scene name. Two tests leave a reference unset to show which steps come before
 * the one that needs it.
 */
#include "flow_test_world.hpp"

#include "flow/fade_exit.hpp"
#include "flow/level_end_panel.hpp"
#include "flow/mission_failed.hpp"
#include "host/anim/state_machine.hpp"
#include "host/input/input_layer.hpp"
#include "host/ui/picture.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

class LevelEndTest : public FlowTest {};

TEST_F(LevelEndTest, APanelFreezesSilencesAndReleasesEveryFrameAgain) {
    boot();
    // Must be stored before the panel is created, because that is when its class copy is
    // refreshed, here to 6.
    store().set_int("Level", 6);
    play(R"({ "objects": [
        { "id": "Low", "active": false, "components": [ { "type": "LevelEndNextMM", "releasedLevel": 4 } ] },
        { "id": "Twin", "active": false, "components": [
            { "type": "LevelEndNextMM1", "releasedLevel1": 17, "LevelSound": "@Music" } ] },
        { "id": "Music" } ] })");
    // Both panels start inactive, so the frame inside play leaves them alone and they can be woken
    // one at a time.
    at("Low").set_active(true);
    t->step();
    EXPECT_EQ(time_scale(), 0.0f);
    EXPECT_EQ(volume(), 0.0f);
    EXPECT_TRUE(get<LevelEndNextMM>("Low").isPaused);
    EXPECT_EQ(store().get_int("Level", 0), 6) << "4 is below the refreshed copy";

    // A resume from elsewhere lasts until the panel's next frame.
    t->world.set_time_scale(1.0f);
    t->step();
    EXPECT_EQ(time_scale(), 0.0f);

    // The twin silences only its sound object, and on a fresh store releases 17 at once.
    at("Twin").set_active(true);
    t->step();
    EXPECT_FALSE(at("Music").active_self());
    // LevelNew is a key of its own, so the 6 stored under Level does not hold back this release.
    EXPECT_EQ(store().get_int("LevelNew", 0), 17);
    EXPECT_EQ(LevelEndNextMM1::releasedLevelStatic, 17);
}

// While a panel stays up it releases every frame, an equal level again: a store lowered behind its back is
// raised back on its next frame.
TEST_F(LevelEndTest, APanelWritesItsReleaseAgainEveryFrame) {
    boot();
    play(R"({ "objects": [ { "id": "Twin", "components": [
        { "type": "LevelEndNextMM1", "releasedLevel1": 17, "LevelSound": "@Music" } ] }, { "id": "Music" } ] })");
    ASSERT_EQ(store().get_int("LevelNew", 0), 17);
    for (int frame = 0; frame < 3; ++frame) {
        // Only the store drops to 1; the class copy stays at 17. Since 17 is not below 17, the
        // next frame writes it again.
        store().set_int("LevelNew", 1);
        t->step();
        EXPECT_EQ(store().get_int("LevelNew", 0), 17) << frame;
    }
}

TEST_F(LevelEndTest, AnUnsetLevelSoundStopsTheTwinsBeforeTheirRelease) {
    boot();
    play(
        R"({ "objects": [ { "id": "Twin", "components": [ { "type": "LevelEndNextMM2", "releasedLevel2": 23 } ] } ] })");
    // The freeze comes before the sound step and the release after it, so time stands still while
    // LevelNew2 is never written.
    EXPECT_EQ(time_scale(), 0.0f);
    EXPECT_FALSE(store().has_key("LevelNew2"));
}

TEST_F(LevelEndTest, NextLevelLoadsRestoredOrStillFrozenByMember) {
    struct Case {
        const char* type;
        const char* op;
        const char* next_field;
        float time_after;
    };
    // The first type sets time running again when it loads the next level; the other two carry the
    // freeze into it.
    for (const Case c : {Case{"LevelEndNextMM", "StartNewLevel", "nextLevel", 1.0f},
                         Case{"LevelEndNextMM1", "StartNewLevel1", "nextLevel1", 0.0f},
                         Case{"LevelEndNextMM2", "StartNewLevel2", "nextLevel2", 0.0f}}) {
        SCOPED_TRACE(c.type);
        boot();
        // LevelB has nothing that resets the time scale.
        const std::string sound = c.time_after == 0.0f ? R"(, "LevelSound": "@Music")" : "";
        play(std::string(R"({ "objects": [ { "id": "Panel", "components": [ { "type": ")") + c.type + R"(", ")" +
             c.next_field + R"(": "LevelB")" + sound + R"( } ] }, { "id": "Music" } ] })");
        ASSERT_EQ(time_scale(), 0.0f);
        Component& panel = *at("Panel").component_named(c.type);
        // The type differs per case, so the operation is looked up by name in the class
        // description. The load it asks for is seen after the next step.
        t->world.call(panel, *panel.class_desc().op(c.op), {});
        t->step();
        EXPECT_EQ(scene(), "LevelB");
        EXPECT_EQ(time_scale(), c.time_after);
    }
}

TEST_F(LevelEndTest, RestartKeepsTheFreezeForTheReloadedLevelsOwnComponents) {
    boot();
    // Build index 3 is LevelB, whose file has nothing that resets time. The restart replaces this
    // text scene with that file, so the 0 found afterwards is the old freeze carried over.
    play(R"({ "objects": [ { "id": "Panel", "components": [ { "type": "LevelEndNextMM" } ] } ] })", 3);
    get<LevelEndNextMM>("Panel").RestartLevel();
    t->step();
    EXPECT_EQ(scene(), "LevelB");
    EXPECT_EQ(time_scale(), 0.0f);
    EXPECT_EQ(volume(), 0.0f);
}

// A floor, the player's capsule and an NPC's, outside the exit's volume at x = 5.
std::string exit_level(const std::string& exit_type, bool releases = true) {
    // The exit holds its own fade state machine and names it as animator, so a test can read the
    // fade from the same object. Passing false for releases leaves out releasedLevel.
    return R"({ "objects": [
        { "id": "Player", "tag": "Player", "position": [0, 1, 0], "components": [
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
            { "type": "CapsuleController", "radius": 0.4, "height": 2 } ] },
        { "id": "Npc", "tag": "Enemy", "position": [0, 1, 3], "components": [
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
            { "type": "CapsuleController", "radius": 0.4, "height": 2 } ] },
        { "id": "Exit", "position": [5, 1, 0], "components": [
            { "type": "Collider", "size": [2, 2, 2], "trigger": true },
            { "type": "StateMachine", "controller": "anim:fade" },
            { "type": ")" +
           exit_type + R"(", )" + (releases ? R"("releasedLevel": 3, )" : "") +
           R"("nextLevel": "LevelB", "animator": "@Exit/StateMachine" } ],
          "children": [ { "id": "Overlay", "components": [ { "type": "Picture", "color": [0, 0, 0, 0] } ] } ] } ] })";
}

class ExitTest : public FlowTest {
protected:
    bool fading() { return get<StateMachine>("Exit").current_state() == "Fading"; }
    // Jumps to the centre of the exit's volume; a step must follow before the exit can react.
    void walk_in(const std::string& who) { at(who).transform().set_position({5, 1, 0}); }
    void walk_out(const std::string& who) { at(who).transform().set_position({0, 1, 0}); }
};

TEST_F(ExitTest, EnterUnlockLevelActsForThePlayerOncePerEntryAndLoadsAtTheFadesEnd) {
    boot();
    play(exit_level("EnterUnlockLevel"));
    walk_in("Npc");
    t->step(3);
    EXPECT_FALSE(fading());
    EXPECT_FALSE(store().has_key("Level"));

    walk_in("Player");
    t->step();
    EXPECT_TRUE(fading());
    EXPECT_EQ(store().get_int("Level", 0), 3);
    // The release is stored on entry, but the scene changes only when the fade ends. The 40 frames
    // below make about 0.67 s, ten frames more than the fade's 30.
    EXPECT_EQ(scene(), "LevelA");
    t->step(40); // the fade's 0.5 s and its end event
    EXPECT_EQ(scene(), "LevelB");
}

TEST_F(ExitTest, EndUnlockLevelNeedsThePlayerHoldingUseInside) {
    // The key is pressed and not let go. play runs frame 0, step(5) frames 1 to 5 and step(20)
    // frames 6 to 25, so the NPC stands inside without the player for six frames with Use down.
    boot({press(20, "Use")});
    play(exit_level("EndUnlockLevel"));
    walk_in("Player");
    t->step(5);
    EXPECT_FALSE(fading()) << "standing inside without Use";
    walk_out("Player");
    walk_in("Npc");
    t->step(20); // Use held from frame 20
    // Without this check the next expectation could pass merely because Use was not down.
    ASSERT_TRUE(t->world.service<InputLayer>()->button_held("Use"));
    EXPECT_FALSE(fading()) << "another collider while Use is held";
    walk_in("Player");
    t->step(2);
    EXPECT_TRUE(fading());
    EXPECT_EQ(store().get_int("Level", 0), 3);
}

TEST_F(ExitTest, EndUnlockLevelNewFadesForAnyColliderAndReleasesNothing) {
    boot();
    play(exit_level("EndUnlockLevelNew", false));
    // No input is scripted and the player stays outside, so the NPC's entry alone starts the fade.
    walk_in("Npc");
    t->step(2);
    EXPECT_TRUE(fading());
    EXPECT_FALSE(store().has_key("Level"));
}

TEST_F(ExitTest, AnUnsetAnimatorStopsTheExitBeforeItsRelease) {
    boot();
    play(
        R"({ "objects": [ { "id": "Auto", "components": [ { "type": "EndAutoUnlockLevel", "releasedLevel": 2 } ] } ] })");
    t->step(3);
    // The animator is needed before the store is written, so an unset one leaves no release
    // behind, only an event naming object, type and field.
    EXPECT_FALSE(store().has_key("Level"));
    EXPECT_THAT(t->events(), ::testing::Contains("missing Auto/EndAutoUnlockLevel.animator"));
}

TEST_F(LevelEndTest, MissionFailedFreesTheCursorFreezesAndLeaves) {
    boot();
    // Locked before the scene loads, so that the free cursor seen afterwards is the component's
    // doing.
    t->world.service<InputLayer>()->set_cursor_locked(true);
    play(R"({ "objects": [ { "id": "Failed", "components": [ { "type": "MissionFailedNew" } ] } ] })");
    EXPECT_FALSE(t->world.service<InputLayer>()->cursor_locked());
    EXPECT_TRUE(get<MissionFailedNew>("Failed").isPaused);
    EXPECT_EQ(time_scale(), 0.0f);

    get<MissionFailedNew>("Failed").replayLevel();
    t->step();
    EXPECT_EQ(scene(), "LevelA");
    EXPECT_EQ(time_scale(), 1.0f) << "LevelA's pause menu resets it on creation";

    // The replay replaced the earlier scene, so the screen is set up again, which freezes time
    // once more. mainMenu then restores time within the call, before the step that completes the
    // load.
    play(R"({ "objects": [ { "id": "Failed", "components": [ { "type": "MissionFailedNew" } ] } ] })");
    get<MissionFailedNew>("Failed").mainMenu();
    EXPECT_EQ(time_scale(), 1.0f);
    t->step();
    EXPECT_EQ(scene(), "level0");
}

} // namespace
} // namespace fieldops::testing
