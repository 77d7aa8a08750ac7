/*
 * Tests missions that run on game time: a countdown from creation, countdowns tied to entering or
 * leaving a trigger area, and a count of time survived. The level has a player and an NPC away
 * from the area; tests move them in or out, run some seconds and compare the label, the remaining
 * count and the objects switched. Counts change in whole seconds, so most checks come in pairs,
 * just before and just after a second is full. Moving someone also runs two frames, a small
 * addition to the times given.
 */
#include "timed_test_world.hpp"

#include "missions/timed_leave_area.hpp"
#include "missions/timed_missions.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

// The player's capsule and an NPC's at the origin, a trigger area at x = 10 carrying `area` (a component's
// JSON), a HUD label and the objects a mission switches, all named after their field.
std::string level(const std::string& area, const std::string& mission = "") {
    // The player and the NPC get the same capsule, so in the area tests the tag is what tells them
    // apart.
    const std::string capsule = R"({ "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
        { "type": "CapsuleController", "radius": 0.4, "height": 2 })";
    // The trigger is 4 units wide around x = 10 and reaches from 8 to 12, so both characters begin
    // outside it. The area and the mission are separate objects, and a test can fill either or
    // both.
    return R"({ "objects": [
        { "id": "Player", "tag": "Player", "position": [0, 1, 0], "components": [ )" +
           capsule + R"( ] },
        { "id": "Npc", "tag": "Enemy", "position": [0, 1, 4], "components": [ )" +
           capsule + R"( ] },
        { "id": "Area", "position": [10, 1, 0], "components": [
            { "type": "Collider", "size": [4, 4, 4], "trigger": true })" +
           (area.empty() ? "" : ", " + area) + R"( ] },
        { "id": "Mission", "components": [ )" +
           mission + R"( ] },
        { "id": "Hud", "components": [ { "type": "Label" } ] },
        { "id": "TextObj", "active": false },
        { "id": "On", "active": false },
        { "id": "Off" },
        { "id": "Begin" },
        { "id": "End", "active": false } ] })";
}

class TimedMissionTest : public TimedTest {
protected:
    // Two frames: a 60 Hz frame does not always hold a 50 Hz physics step, where triggers are delivered.
    void walk_in(const std::string& who) {
        // The character is placed at the area's centre in one move, without passing through the
        // space between.
        at(who).transform().set_position({10, 1, 0});
        t->step(2);
    }
    void walk_out(const std::string& who) {
        at(who).transform().set_position({0, 1, 0});
        t->step(2);
    }
};

// The countdown starts with the object and takes one off after each full second. At zero it
// switches its objects, and goes on doing so on later frames.
TEST_F(TimedMissionTest, TimeBasedMissionCountsFromCreationAndSwitchesTheLevelAtZero) {
    play(level("", R"({ "type": "TimeBasedMission", "countdownText": "@Hud/Label", "ObjTriggerTrue": "@On",
        "ObjTriggerFalse": "@Off", "MissionBeginText": "@Begin", "MissionEndText": "@End", "TextObj": "@TextObj" })"));
    EXPECT_EQ(text("Hud"), "Time Left = 120");
    EXPECT_TRUE(shown("TextObj"));
    run(0.9);
    EXPECT_EQ(text("Hud"), "Time Left = 120") << "the first second is a full one";
    run(0.2);
    EXPECT_EQ(text("Hud"), "Time Left = 119");

    run(118.7); // 119.8 s in
    EXPECT_EQ(text("Hud"), "Time Left = 1");
    EXPECT_TRUE(shown("Begin"));
    EXPECT_FALSE(shown("On"));
    // The time is now 119.8 + 0.3 = 120.1 s, so the last of the 120 seconds is full and the
    // completion has run.
    run(0.3);
    EXPECT_EQ(text("Hud"), "Time Left = 0");
    EXPECT_FALSE(shown("TextObj"));
    EXPECT_TRUE(shown("On"));
    EXPECT_FALSE(shown("Off"));
    EXPECT_FALSE(shown("Begin"));
    EXPECT_TRUE(shown("End"));

    // Its routines are stopped: the count rests at 0, and the switches are applied again each frame.
    at("On").set_active(false);
    // On is turned off by hand to show that it comes back, while three more seconds leave the
    // count at 0 and not at -3.
    run(3);
    EXPECT_EQ(get<TimeBasedMission>("Mission").timeLeft, 0);
    EXPECT_TRUE(shown("On"));
}

TEST_F(TimedMissionTest, TimeBasedMissionPlacedInactiveCountsFromItsFirstActivationOnly) {
    play(R"({ "objects": [ { "id": "Mission", "active": false, "components": [
        { "type": "TimeBasedMission", "timeLeft": 10, "countdownText": "@Hud/Label" } ] },
        { "id": "Hud", "components": [ { "type": "Label" } ] } ] })");
    // Five seconds pass with the object inactive, and the count stays at 10 because nothing has
    // started it.
    run(5);
    EXPECT_EQ(get<TimeBasedMission>("Mission").timeLeft, 10);
    at("Mission").set_active(true);
    // Three full seconds fit into 3.5 s, so 10 becomes 7.
    run(3.5);
    EXPECT_EQ(text("Hud"), "Time Left = 7");

    // Deactivation ends the countdown for good: creation does not run again.
    at("Mission").set_active(false);
    at("Mission").set_active(true);
    // Five more seconds leave 7 unchanged. Reactivating the object does not bring its countdown
    // back, so a level that toggles such a mission stops it.
    run(5);
    EXPECT_EQ(text("Hud"), "Time Left = 7");
}

// Leaving and coming back, for every member of the leave-area family.
TEST_F(TimedMissionTest, LeavingTheAreaWarnsAndCountsDownReturningRearmsIt) {
    struct Case {
        const char* type;
        const char* warning;
        const char* consequence;
    };
    for (const Case c : {Case{"DefendAmmoMission", "Get back to the Ammo Supply = ", "ObjTrigger"},
                         Case{"DefendCiviliansMission", "Get back to the Civilians = ", "ObjTrigger"},
                         Case{"DefendFoodMission", "Get back to the Food Supply = ", "ObjTrigger"},
                         Case{"DefendTruckMission", "Get back to the Area = ", "ObjTriggerTrue"}}) {
        SCOPED_TRACE(c.type);
        const std::string warning = c.warning;
        // The 9 is there to be told apart from the 6 that an entry sets: the label shows 9 until
        // the first entry, and the designer's value is not used again.
        play(level(std::string(R"({ "type": ")") + c.type + R"(", "timeLeft": 9, "countdownText": "@Hud/Label", ")" +
                   c.consequence + R"(": "@On", "TextObj": "@TextObj" })"));
        Component& mission = component("Area", c.type);
        // Read through the class description because the component's type changes from case to
        // case; the value therefore comes back as text.
        const auto left = [&] { return mission.class_desc().field("timeLeft")->text(mission); };
        run(2);
        EXPECT_EQ(text("Hud"), warning + "9") << "nothing counts before a first entry and departure";

        walk_in("Player");
        EXPECT_EQ(text("Hud"), warning + "6") << "the entry's bare 6 is rewritten in the same frame";
        walk_out("Player");
        EXPECT_TRUE(shown("TextObj"));
        run(0.9);
        EXPECT_EQ(left(), "6");
        run(0.2);
        EXPECT_EQ(text("Hud"), warning + "5");
        // About 3.1 s have passed since the departure, so three seconds are off and 6 has become
        // 3.
        run(2);
        EXPECT_EQ(text("Hud"), warning + "3");

        walk_in("Player");
        EXPECT_FALSE(shown("TextObj"));
        EXPECT_EQ(text("Hud"), warning + "6");
        run(3);
        EXPECT_EQ(left(), "6") << "no count while inside";

        // Each departure starts afresh from 6; staying out 6 s is the consequence.
        walk_out("Player");
        // After 5.9 s five seconds are off and 1 is left. The next 0.2 s fills the sixth, which
        // brings the count to 0 and turns On active.
        run(5.9);
        EXPECT_EQ(left(), "1");
        EXPECT_FALSE(shown("On"));
        run(0.2);
        EXPECT_TRUE(shown("On"));
        run(3);
        EXPECT_EQ(text("Hud"), warning + "0") << "the countdown stops at 0";

        // Coming back rearms the count but leaves the consequence on.
        walk_in("Player");
        EXPECT_EQ(text("Hud"), warning + "6");
        EXPECT_TRUE(shown("On"));
    }
}

TEST_F(TimedMissionTest, OnlyThePlayerEntersOrLeavesAnArea) {
    // Two opposite missions share the area: one counts after a departure, the other during a stay.
    // Together they show that neither the NPC's entry nor its exit is heard.
    play(level(R"({ "type": "DefendAmmoMission", "countdownText": "@Hud/Label", "ObjTrigger": "@On",
        "TextObj": "@TextObj" }, { "type": "DefendTruckTimer", "timeLeft": 5, "TextObj": "@TextObj" })"));
    walk_in("Npc");
    run(3);
    walk_out("Npc");
    // Seven seconds outside would use up the whole count of 6, and the three seconds inside would
    // have taken the timer from 5 to 2.
    run(7);
    EXPECT_FALSE(shown("TextObj"));
    EXPECT_FALSE(shown("On"));
    EXPECT_EQ(get<DefendAmmoMission>("Area").timeLeft, 6);
    EXPECT_EQ(get<DefendTruckTimer>("Area").timeLeft, 5);
}

// This mission is the reverse of the leave-area ones: it counts during a stay and stops outside.
// The count is kept between visits, but the part of a second already spent is not.
TEST_F(TimedMissionTest, DefendTruckTimerCountsOnlyInsideAndEachEntryWaitsAFullSecond) {
    play(level(R"({ "type": "DefendTruckTimer", "countdownText": "@Hud/Label", "ObjTriggerTrue": "@On",
        "ObjTriggerFalse": "@Off", "TextMissionEnd": "@End", "TextObj": "@TextObj" })"));
    run(3);
    EXPECT_EQ(text("Hud"), "Time Left = 120") << "outside until the first entry";
    EXPECT_FALSE(shown("TextObj"));

    walk_in("Player");
    EXPECT_TRUE(shown("TextObj"));
    // Thirty full seconds take 120 to 90. The half second on top is under way when the player
    // leaves.
    run(30.5); // half-way into the 31st second when leaving
    walk_out("Player");
    EXPECT_FALSE(shown("TextObj"));
    EXPECT_EQ(text("Hud"), "Time Left = 90");
    run(10);
    EXPECT_EQ(text("Hud"), "Time Left = 90");

    walk_in("Player");
    EXPECT_EQ(text("Hud"), "Time Left = 90");
    run(0.9);
    EXPECT_EQ(text("Hud"), "Time Left = 90") << "the half second before leaving is lost";
    // The stay is now about 1.1 s long and one second comes off. Had the earlier half second
    // counted, 89 would have shown before the 0.9 s check.
    run(0.2);
    EXPECT_EQ(text("Hud"), "Time Left = 89");

    // With 89 left, 89 more seconds bring the count to 0.
    run(89);
    EXPECT_EQ(text("Hud"), "Time Left = 0");
    EXPECT_TRUE(shown("On"));
    EXPECT_TRUE(shown("End"));
    EXPECT_FALSE(shown("Off"));
    EXPECT_TRUE(shown("TextObj")) << "time out leaves the display to the exit";
    run(3);
    EXPECT_EQ(get<DefendTruckTimer>("Area").timeLeft, 0);
}

TEST_F(TimedMissionTest, PausingFreezesEveryCountButTheLabelsAreStillWritten) {
    // Four missions write to one label, so its text depends on which wrote last. That is why the
    // test later checks just that the text is no longer "stale".
    play(level(R"({ "type": "DefendTruckTimer", "countdownText": "@Hud/Label" },
                  { "type": "DefendFoodMission", "countdownText": "@Hud/Label", "TextObj": "@TextObj" })",
               R"({ "type": "TimeBasedMission", "countdownText": "@Hud/Label" },
                  { "type": "SurviveMission", "countdownText": "@Hud/Label" })"));
    walk_in("Player");
    run(2.5);
    // The values are kept from before the pause, about 2.5 s in, when two full seconds are off
    // both countdowns.
    const int inside = get<DefendTruckTimer>("Area").timeLeft;
    const int mission = get<TimeBasedMission>("Mission").timeLeft;
    const float survived = get<SurviveMission>("Mission").timePassed;
    EXPECT_EQ(inside, 118);
    EXPECT_EQ(mission, 118);

    t->world.set_time_scale(0.0f);
    get<Label>("Hud").text = "stale";
    // These frames run with time scale 0: the counts must hold still, but the label has to be
    // written again over "stale".
    run(10);
    EXPECT_EQ(get<DefendTruckTimer>("Area").timeLeft, inside);
    EXPECT_EQ(get<TimeBasedMission>("Mission").timeLeft, mission);
    EXPECT_EQ(get<SurviveMission>("Mission").timePassed, survived);
    EXPECT_NE(text("Hud"), "stale");

    // Walking out while frozen is not seen until time runs again.
    walk_out("Player");
    run(3);
    EXPECT_FALSE(shown("TextObj")) << "no warning while frozen";
    EXPECT_EQ(get<DefendFoodMission>("Area").timeLeft, 6);
    t->world.set_time_scale(1.0f);
    // The departure is delivered soon after time resumes, leaving room for one full second in 1.1
    // s, so 6 becomes 5. The mission's own countdown also goes on from where it stopped and loses
    // one.
    run(1.1);
    EXPECT_TRUE(shown("TextObj"));
    EXPECT_EQ(get<DefendFoodMission>("Area").timeLeft, 5) << "the departure is heard once time runs";
    EXPECT_EQ(get<DefendTruckTimer>("Area").timeLeft, inside) << "outside, nothing counts";
    EXPECT_EQ(get<TimeBasedMission>("Mission").timeLeft, mission - 1);
}

// A designer count of 0 or less times out on the first frame, wherever the player is; holes are skipped.
TEST_F(TimedMissionTest, ANonPositiveCountTimesOutAtOnceSkippingUnsetObjects) {
    struct Case {
        const char* mission;
        const char* area;
    };
    for (const Case c :
         {Case{R"({ "type": "TimeBasedMission", "timeLeft": 0, "ObjTriggerTrue": "@On", "MissionEndText": "@End" })",
               ""},
          Case{"",
               R"({ "type": "DefendTruckTimer", "timeLeft": -3, "ObjTriggerTrue": "@On", "TextMissionEnd": "@End" })"},
          Case{"", R"({ "type": "DefendCiviliansMission", "timeLeft": 0, "ObjTrigger": "@On", "TextObj": "@End" }, )"
                   R"({ "type": "DefendTruckMission", "timeLeft": 0, "ObjTriggerTrue": "@End" })"}}) {
        SCOPED_TRACE(std::string(c.mission) + c.area);
        // play runs a single frame and the player is not in the area, so the timeout can depend
        // neither on a full second nor on an entry.
        play(level(c.area, c.mission));
        EXPECT_TRUE(shown("On"));
        EXPECT_TRUE(shown("End"));
        EXPECT_THAT(t->events(), ::testing::Not(::testing::Contains(::testing::HasSubstr("missing"))));
    }
}

TEST_F(TimedMissionTest, SurviveMissionShowsTheTimeBeforeEachFrameToOneDecimal) {
    play(level("", R"({ "type": "SurviveMission", "countdownText": "@Hud/Label", "ObjTrigger": "@On",
        "TextObj": "@TextObj" })"));
    EXPECT_EQ(text("Hud"), "Survived = 0.0");
    EXPECT_TRUE(shown("TextObj"));
    // The 150 frames follow the one inside play. The last of them writes the label before adding
    // its own time, so it shows the sum of 150 frames, which is 2.5.
    run(2.5);
    EXPECT_EQ(text("Hud"), "Survived = 2.5");
    run(100);
    EXPECT_EQ(text("Hud"), "Survived = 102.5");
    // The label is written before the frame's time is added.
    get<SurviveMission>("Mission").timePassed = 2.44f;
    // 2.44 is shown as 2.4. Had the frame's time of about 0.017 been added first, 2.457 would have
    // been shown as 2.5.
    t->step();
    EXPECT_EQ(text("Hud"), "Survived = 2.4");
    EXPECT_FALSE(shown("On")) << "its ObjTrigger is the level's business";
}

} // namespace
} // namespace fieldops::testing
