/*
 * Plays small JSON levels in a headless world and checks missions that watch for tagged objects
 * and show a class-wide counter on a label. A level's first frame has already run when play
 * returns; a test then calls counting operations by name, or adds and removes tagged objects, and
 * steps on. Results are read from labels, active flags, class values and the event list. Counters
 * outlive a level, so tests that play one level per mission type boot a fresh world before each.
 * Some missions switch objects in the frame that finds no tagged object, others through a routine
 * that waits first.
 */
#include "missions_test_world.hpp"

#include "host/ui/label.hpp"
#include "missions/counted_missions.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace fieldops::testing {
namespace {

class CountedMissionTest : public MissionsTest {
protected:
    // Returns the text as the last frame left it. The default path is the id that mission_level
    // gives the object carrying the mission.
    std::string label(const std::string& path = "Hud") const { return get<Label>(path).text; }
};

// A HUD label carrying the mission, one object per switch field starting in the state opposite to the one
// the completion leaves it in, and one object carrying the tag.
std::string mission_level(const std::string& type, const std::string& tag,
                          const std::vector<std::pair<std::string, bool>>& switches) {
    // Both strings grow by pieces that open with a comma, so they can follow an existing entry and
    // an empty switch list adds nothing. For {"ObjTrigger", true} they gain a field bound to
    // "@S_ObjTrigger" and an object S_ObjTrigger that starts inactive.
    std::string fields, objects;
    for (const auto& [field, on] : switches) {
        fields += R"(, ")" + field + R"(": "@S_)" + field + R"(")";
        objects += R"(, { "id": "S_)" + field + R"(", "active": )" + (on ? "false" : "true") + " }";
    }
    // Item has a tag and no components, so a test that destroys it changes just what the mission
    // finds under that tag.
    return R"({ "objects": [ { "id": "Hud", "components": [ { "type": "Label" }, { "type": ")" + type + '"' + fields +
           R"( } ] }, { "id": "Item", "tag": ")" + tag + R"(" })" + objects + " ] }";
}

// Each case goes through three states: open with Item present, Item destroyed but still counted,
// and completed. The switch objects are compared with their starting state in the first two and
// with the listed state in the third.
TEST_F(CountedMissionTest, SwitchesOnTheFirstFrameWithoutTaggedObjectsAndAgainEveryFrame) {
    struct Case {
        const char* type;
        const char* tag;
        const char* start;
        std::vector<std::pair<std::string, bool>> switches; // field, state after completion
    };
    // EnemyKillMission is the one case that starts at 18, because it counts down.
    // EnemyFalseKillMission lists no switches, so the loops over its switches do nothing and its
    // case checks the starting label alone.
    const std::vector<Case> cases{
        {"AmmoMission", "Ammo", "0", {{"ObjTrigger", true}}},
        {"BriefcaseMission", "Briefcase", "0", {{"ObjTrigger", true}}},
        {"CivilianSaveMission", "Objective", "0", {{"ObjTrigger", true}}},
        {"FoodMission", "Food", "0", {{"ObjTrigger", true}}},
        {"GasMission", "Gasoline", "0", {{"ObjTrigger", true}}},
        {"DefuseBombMission", "Bomb", "0", {{"ObjTrigger", true}}},
        {"DefuseBombMission2", "Bomb", "0", {{"ObjTrigger", true}, {"ObjTrigger1", true}, {"ObjTrigger2", false}}},
        {"PageMission",
         "Page",
         "0",
         {{"ObjTrigger", true},
          {"ObjTrigger1", true},
          {"ObjTrigger2", false},
          {"ObjTrigger3", false},
          {"ObjTrigger4", true}}},
        {"BossKillMission", "BossZombie", "0", {{"ObjTrigger", true}}},
        {"EnemyKillMission", "Enemy", "18", {{"ObjTriggerFalse", false}, {"ObjTriggerTrue", true}}},
        {"HeartKillMission",
         "Objective",
         "0",
         {{"ObjTrigger", true}, {"ObjTrigger1", true}, {"ObjTrigger2", false}, {"ObjTrigger3", false}}},
        {"EnemyFalseKillMission", "Flesh", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // play boots only when there is no world yet, so without this call a later case would run
        // with the class-wide values left by the one before it.
        boot();
        play(mission_level(c.type, c.tag, c.switches));
        EXPECT_EQ(label(), c.start);
        for (const auto& [field, on] : c.switches) EXPECT_EQ(active("S_" + field), !on) << field << " while open";

        // A destroyed object is still found for the rest of its frame.
        t->world.destroy(&at("Item"));
        // The mission still finds Item in this frame, so nothing may switch yet. Item is gone when
        // the frame ends, and the next step is the first that can complete.
        t->step();
        for (const auto& [field, on] : c.switches) EXPECT_EQ(active("S_" + field), !on) << field;
        t->step();
        for (const auto& [field, on] : c.switches) EXPECT_EQ(active("S_" + field), on) << field << " once done";

        // Nothing is latched: a switch undone is redone on the next frame.
        for (const auto& [field, on] : c.switches) at("S_" + field).set_active(!on);
        // With each switch object put back to its starting state, one frame has to be enough to
        // switch them all again. A mission that remembered having completed would leave them as
        // they are.
        t->step();
        for (const auto& [field, on] : c.switches) EXPECT_EQ(active("S_" + field), on) << field << " next frame";
    }
}

// Crate is in the level but inactive, so the first frame, run by play, already completes the
// objective. A search that counted inactive objects would leave Exit off.
TEST_F(CountedMissionTest, AnInactiveTaggedObjectDoesNotKeepTheObjectiveOpen) {
    play(R"({ "objects": [
        { "id": "Hud", "components": [ { "type": "Label" }, { "type": "AmmoMission", "ObjTrigger": "@Exit" } ] },
        { "id": "Crate", "tag": "Ammo", "active": false },
        { "id": "Exit", "active": false } ] })");
    EXPECT_TRUE(active("Exit"));

    // A level that brings new items in reopens it; what it switched stays switched.
    at("Exit").set_active(false);
    // Exit is put back by hand before Crate becomes active. Since no frame runs in between, a
    // later switch of Exit could only come from a mission that ignores the reopened objective.
    at("Crate").set_active(true);
    t->step(3);
    EXPECT_FALSE(active("Exit"));
}

// Instances of one class share a static counter, while different classes keep separate ones. Ammo2
// starts inactive, so its start has not run when the counting begins and can be triggered later to
// show the reset.
TEST_F(CountedMissionTest, CountersAreClassWideSharedByInstancesAndResetByTheLaterStart) {
    play(R"({ "objects": [
        { "id": "Ammo1", "components": [ { "type": "Label" }, { "type": "AmmoMission" } ] },
        { "id": "Ammo2", "active": false, "components": [ { "type": "Label" }, { "type": "AmmoMission" } ] },
        { "id": "Defuse", "components": [ { "type": "Label" }, { "type": "DefuseBombMission" } ] },
        { "id": "Defuse2", "components": [ { "type": "Label" }, { "type": "DefuseBombMission2" } ] },
        { "id": "Bombs", "components": [ { "type": "Label" }, { "type": "BombMission" } ] },
        { "id": "Boss", "components": [ { "type": "Label" }, { "type": "BossKillMission" } ] },
        { "id": "Kills", "components": [ { "type": "Label" }, { "type": "EnemyKillMission" } ] },
        { "id": "Open", "tag": "Objective" } ] })");
    // The number of calls differs between classes: two for AmmoMission, one for DefuseBombMission,
    // two for DefuseBombMission2 and three for BombMission. The two defuse classes both name their
    // counter bombCount, and 1 against 2 shows that they do not share it.
    call("Ammo1", "AmmoMission", "SaveCivilian");
    call("Ammo1", "AmmoMission", "SaveCivilian");
    call("Defuse", "DefuseBombMission", "SaveCivilian");
    for (int i = 0; i < 2; ++i) call("Defuse2", "DefuseBombMission2", "SaveCivilian");
    for (int i = 0; i < 3; ++i) call("Bombs", "BombMission", "GetThoseBombs");
    call("Boss", "BossKillMission", "CountingKills");
    call("Kills", "EnemyKillMission", "CountingKills");
    // An operation moves the counter alone. The label is written during a frame, so it still shows
    // the value from play's frame.
    EXPECT_EQ(label("Ammo1"), "0") << "shown in the next frame";
    t->step();
    EXPECT_EQ(label("Ammo1"), "2");
    EXPECT_EQ(label("Defuse"), "1");
    EXPECT_EQ(label("Defuse2"), "2");
    EXPECT_EQ(label("Bombs"), "3");
    EXPECT_EQ(label("Boss"), "1");
    // One kill takes the starting 18 down to 17.
    EXPECT_EQ(label("Kills"), "17");
    EXPECT_EQ(class_value("DefuseBombMission2", "bombCount"), "2");

    // The second label's first frame resets the counter both show.
    at("Ammo2").set_active(true);
    // Ammo2 starts in this frame and sets the shared counter from 2 back to 0, which Ammo1's label
    // then shows as well. Activating a second instance in a running level therefore loses the
    // count.
    t->step();
    EXPECT_EQ(label("Ammo1"), "0");
    EXPECT_EQ(label("Ammo2"), "0");
    // Counting through Ammo2 must show on both labels, because the operation changes the class's
    // value and not the instance's.
    call("Ammo2", "AmmoMission", "SaveCivilian");
    t->step();
    EXPECT_EQ(label("Ammo1"), "1");
    EXPECT_EQ(label("Ammo2"), "1");

    // Reactivation does not reset it.
    at("Ammo2").set_active(false);
    at("Ammo2").set_active(true);
    // Start runs once per instance. Were it to run again on reactivation, the label would fall
    // from 1 to 0 here.
    t->step();
    EXPECT_EQ(label("Ammo2"), "1");
}

// The kill counter and the completion are independent: the counter moves by calls, the completion
// depends on the objects tagged Enemy. The test drives them apart in both directions.
TEST_F(CountedMissionTest, EnemyKillsCountDownPastZeroAndTheLastEnemyGoneCompletes) {
    play(R"({ "objects": [
        { "id": "Hud", "components": [ { "type": "Label" },
            { "type": "EnemyKillMission", "ObjTriggerTrue": "@Won", "ObjTriggerFalse": "@Hunt" } ] },
        { "id": "Won", "active": false }, { "id": "Hunt" },
        { "id": "Enemy1", "tag": "Enemy" }, { "id": "Enemy2", "tag": "Enemy" } ] })");
    EXPECT_EQ(label(), "18");
    call("Hud", "EnemyKillMission", "CountingKills");
    t->step();
    EXPECT_EQ(label(), "17");

    // Fewer enemies than 18: done while the counter is still positive.
    t->world.destroy(&at("Enemy1"));
    t->world.destroy(&at("Enemy2"));
    // The first frame still finds both enemies, and the second finds none and switches. The label
    // stays at 17, since destroying an enemy does not count as a kill by itself.
    t->step(2);
    EXPECT_TRUE(active("Won"));
    EXPECT_FALSE(active("Hunt"));
    EXPECT_EQ(label(), "17");

    // From 17, eighteen more calls give 17 - 18 = -1, so the count neither stops at zero nor
    // resets once the objective is done.
    for (int i = 0; i < 18; ++i) call("Hud", "EnemyKillMission", "CountingKills");
    t->step();
    EXPECT_EQ(label(), "-1");

    // No bounds: a plain 32-bit counter.
    EnemyKillMission::counter = std::numeric_limits<std::int32_t>::min();
    // One below -2147483648 must read 2147483647, so the step has to wrap. Overflow of a signed
    // int is undefined in C++, which means that a change to the counting code must not rely on
    // plain signed subtraction for this.
    call("Hud", "EnemyKillMission", "CountingKills");
    t->step();
    EXPECT_EQ(label(), "2147483647");
}

// Covers the missions that switch from a routine. A new instance of the routine starts on each
// frame that finds the objective done, so the switches keep coming after the first wait, unless
// the mission destroys its own object.
TEST_F(CountedMissionTest, RoutineMembersSwitchTheirWaitAfterTheFirstFrameWithoutTaggedObjects) {
    struct Case {
        const char* type;
        double wait;
        std::vector<std::pair<std::string, bool>> switches; // after the wait
        bool destroys_itself;
    };
    const std::vector<Case> cases{
        {"BombMission", 1.0, {{"Obj1", true}}, true},
        {"FuseMission", 3.0, {{"textObj", false}, {"Obj1", false}, {"Obj2", true}}, true},
        {"MissionCanvas",
         1.5,
         {{"F1", false}, {"F2", false}, {"F3", false}, {"T1", true}, {"T2", true}, {"T3", true}},
         false},
        {"MissionGeneratorCanvas", 0.5, {{"F1", false}, {"F2", false}, {"T1", true}, {"T2", true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        boot();
        // Item is tagged "Untagged", which none of these missions looks for, so the first frame
        // inside play already starts the wait.
        play(mission_level(c.type, "Untagged", c.switches));
        const auto& [first, first_on] = c.switches.front();
        // The two runs bracket the wait. For 1.0 s at 60 frames a second they are 57 and 6 frames,
        // so the checks fall at about 0.95 s and 1.05 s.
        run_for(c.wait - 0.05);
        for (const auto& [field, on] : c.switches) EXPECT_EQ(active("S_" + field), !on) << field << " during the wait";
        run_for(0.1);
        for (const auto& [field, on] : c.switches) EXPECT_EQ(active("S_" + field), on) << field << " after it";
        EXPECT_EQ(find("Hud") == nullptr, c.destroys_itself);

        // The instances started on the later frames switch again, unless they went with the mission's object.
        at("S_" + first).set_active(!first_on);
        // One switch object is turned back. For the two canvas missions the instance started one
        // frame after the first is due now and switches it again. For the other two the routines
        // ended with Hud, so it stays as the test set it.
        t->step();
        EXPECT_EQ(active("S_" + first), c.destroys_itself ? !first_on : first_on);
        // Half a second more than the wait is enough for any instance started earlier to have come
        // due, so a result that still holds here is final.
        run_for(c.wait + 0.5);
        EXPECT_EQ(active("S_" + first), c.destroys_itself ? !first_on : first_on);
    }
}

// FuseMission acts in two stages: the message appears in the completing frame, and the other
// objects change at the end of the wait, together with the removal of the message and of Hud.
TEST_F(CountedMissionTest, FusesShowTheMessageAtOnceAndSwitchThreeSecondsOfGameTimeLater) {
    play(R"({ "objects": [
        { "id": "Hud", "components": [ { "type": "Label" },
            { "type": "FuseMission", "textObj": "@Msg", "Obj1": "@Dark", "Obj2": "@Lit" } ] },
        { "id": "Msg", "active": false }, { "id": "Dark" }, { "id": "Lit", "active": false },
        { "id": "Fuse1", "tag": "Fuse" } ] })");
    call("Hud", "FuseMission", "GetThoseFuses");
    t->step();
    EXPECT_EQ(label(), "1");
    EXPECT_FALSE(active("Msg"));

    t->world.destroy(&at("Fuse1"));
    // Fuse1 is still found in the first of these frames. The second completes the objective, shows
    // the message and starts the 3 s wait.
    t->step(2);
    EXPECT_TRUE(active("Msg"));
    run_for(1.0);
    t->world.set_time_scale(0.0f);
    // At 60 frames a second, 300 frames would be 5 s, more than the 2 s left of the wait. A
    // routine timed by frames or by real time would finish here.
    t->step(300);
    EXPECT_TRUE(active("Msg")) << "the wait stands still while time does";
    EXPECT_TRUE(active("Dark"));
    t->world.set_time_scale(1.0f);
    // Game time since the message comes to 1.0 + 1.9 = 2.9 s, just short of the wait; the next 0.2
    // s brings it to 3.1 s.
    run_for(1.9);
    EXPECT_TRUE(active("Dark"));
    run_for(0.2);
    EXPECT_FALSE(active("Msg"));
    EXPECT_FALSE(active("Dark"));
    EXPECT_TRUE(active("Lit"));
    EXPECT_EQ(find("Hud"), nullptr);
}

// Whether the objective is done is looked at when a routine instance starts, not when its wait
// ends. Reopening the objective therefore stops new instances but not those already waiting.
TEST_F(CountedMissionTest, PanelRoutinesAlreadyWaitingSwitchEvenAfterTheObjectiveReopens) {
    play(R"({ "objects": [
        { "id": "Hud", "components": [ { "type": "Label" },
            { "type": "MissionGeneratorCanvas", "F1": "@Open", "T1": "@Done" } ] },
        { "id": "Open" }, { "id": "Done", "active": false },
        { "id": "Generator", "tag": "Objective", "active": false } ] })");
    // 0.6 s is past the 0.5 s wait, so the first instance has switched and about half a second's
    // worth of later ones are still waiting.
    run_for(0.6);
    ASSERT_TRUE(active("Done"));

    at("Open").set_active(true);
    at("Done").set_active(false);
    at("Generator").set_active(true);
    t->step();
    EXPECT_FALSE(active("Open")) << "an instance started before the objective reopened";
    EXPECT_TRUE(active("Done"));
    // The last instance started before the reopening is due within 0.5 s, so after 0.6 s none is
    // left. Open is turned on after that, and a full second without a change shows that no new
    // ones came.
    run_for(0.6);
    at("Open").set_active(true);
    run_for(1.0);
    EXPECT_TRUE(active("Open")) << "no instance starts while the objective is open";
}

TEST_F(CountedMissionTest, DeactivationEndsTheWaitingRoutines) {
    play(R"({ "objects": [
        { "id": "Hud", "components": [ { "type": "Label" }, { "type": "BombMission", "Obj1": "@Exit" } ] },
        { "id": "Exit", "active": false } ] })");
    // This is half of BombMission's 1 s wait. Deactivating Hud here must end the routine, so
    // neither the switch nor the destruction of Hud may follow.
    run_for(0.5);
    at("Hud").set_active(false);
    run_for(2.0);
    EXPECT_FALSE(active("Exit"));
    EXPECT_NE(find("Hud"), nullptr);

    at("Hud").set_active(true);
    // The wait begins anew on reactivation: Exit is still off after 0.9 s and on after 1.1 s. Had
    // the earlier 0.5 s been kept, it would be on already.
    run_for(0.9);
    EXPECT_FALSE(active("Exit"));
    run_for(0.2);
    EXPECT_TRUE(active("Exit"));
}

// Every member's counting operation, as a level's SceneEvent calls it: each moves its own counter by its
// step. A member called once more than the one before it shows that no two share a counter.
TEST_F(CountedMissionTest, EachCountingOperationMovesItsOwnCounter) {
    struct Case {
        const char* type;
        const char* op;
        const char* counter;
        int start;
        int step;
    };
    // The expected value is start + step * calls, where calls is the position in this list counted
    // from 1. EnemyKillMission is tenth, so it ends at 18 - 10 = 8.
    const Case cases[] = {
        {"AmmoMission", "SaveCivilian", "ammoCount", 0, 1},
        {"BriefcaseMission", "SaveCivilian", "briefcaseCount", 0, 1},
        {"CivilianSaveMission", "SaveCivilian", "saveCount", 0, 1},
        {"FoodMission", "SaveCivilian", "foodCount", 0, 1},
        {"GasMission", "SaveCivilian", "gasCount", 0, 1},
        {"DefuseBombMission", "SaveCivilian", "bombCount", 0, 1},
        {"DefuseBombMission2", "SaveCivilian", "bombCount", 0, 1},
        {"PageMission", "PagePickup", "pageCount", 0, 1},
        {"BossKillMission", "CountingKills", "killCount", 0, 1},
        {"EnemyKillMission", "CountingKills", "killCount", 18, -1},
        {"HeartKillMission", "CountingKills", "killCount", 0, 1},
        {"EnemyFalseKillMission", "CountingKills", "killCount", 0, 1},
        {"BombMission", "GetThoseBombs", "bombCount", 0, 1},
        {"FuseMission", "GetThoseFuses", "fuseCount", 0, 1},
        {"MissionCanvas", "GetObjItems", "objCount", 0, 1},
        {"MissionGeneratorCanvas", "GetObjItems", "objCount", 0, 1},
    };
    // Each object takes its mission's type as its id, so the type name serves as the path too. The
    // pieces end with a comma, which the closing Open object needs before it.
    std::string objects;
    for (const Case& c : cases)
        objects += std::string(R"({ "id": ")") + c.type + R"(", "components": [ { "type": "Label" }, { "type": ")" +
                   c.type + R"(" } ] }, )";
    play(R"({ "objects": [ )" + objects + R"({ "id": "Open", "tag": "Objective" } ] })");
    int calls = 0;
    for (const Case& c : cases) {
        ++calls;
        // The calls come after play because the first frame resets the counters; anything counted
        // earlier would be lost.
        for (int i = 0; i < calls; ++i) call(c.type, c.type, c.op);
    }
    t->step();
    calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ++calls;
        const std::string expected = std::to_string(c.start + c.step * calls);
        // The counter and the label are checked separately, so a label bound to another class's
        // counter would fail even when the counter itself is right.
        EXPECT_EQ(class_value(c.type, c.counter), expected);
        EXPECT_EQ(label(c.type), expected);
    }
}

// One object in two switch fields: the member's order of activation and deactivation decides where it ends,
// and shows in each frame's switches once the objective is done.
TEST_F(CountedMissionTest, OneObjectInTwoSwitchFieldsEndsAsTheLaterSwitchLeavesIt) {
    struct Case {
        const char* type;
        const char* first; // switched first on each completion
        const char* second;
        bool first_on;
        double wait; // s before the first switch
    };
    // Three members switch on first and off second, so the shared object ends inactive.
    // MissionGeneratorCanvas does the reverse, F2 off and then T1 on, and leaves it active.
    for (const Case c : {Case{"EnemyKillMission", "ObjTriggerTrue", "ObjTriggerFalse", true, 0.0},
                         Case{"DefuseBombMission2", "ObjTrigger1", "ObjTrigger2", true, 0.0},
                         Case{"HeartKillMission", "ObjTrigger1", "ObjTrigger2", true, 0.0},
                         Case{"MissionGeneratorCanvas", "F2", "T1", false, 0.5}}) {
        SCOPED_TRACE(c.type);
        boot();
        play(std::string(R"({ "objects": [ { "id": "Hud", "components": [ { "type": "Label" }, { "type": ")") + c.type +
             R"(", ")" + c.first + R"(": "@Shared", ")" + c.second + R"(": "@Shared" } ] },
            { "id": "Shared" } ] })");
        // Running past the wait brings the mission to the point where it switches on each frame,
        // so the single step that follows holds one full round of switches.
        run_for(c.wait + 0.1);
        // Remembering the length of the event list limits the search below to what that one step
        // adds.
        const std::size_t before = t->events().size();
        t->step();
        std::vector<std::string> switches;
        const std::vector<std::string> events = t->events();
        for (std::size_t i = before; i < events.size(); ++i)
            if (events[i].starts_with("active Shared ")) switches.push_back(events[i]);
        const auto line = [](bool on) { return std::string("active Shared ") + (on ? "true" : "false"); };
        // This has to be an ASSERT, because front and back on an empty vector are undefined.
        ASSERT_GE(switches.size(), 2u) << "switched again in this frame";
        EXPECT_EQ(switches.front(), line(c.first_on));
        EXPECT_EQ(switches.back(), line(!c.first_on));
        EXPECT_EQ(active("Shared"), !c.first_on);
    }
}

// EnemyFalseKillMission counts and shows kills with no "Flesh" left, long past any completion routine's
// wait, and touches nothing: no switch, no routine, and its label stays.
TEST_F(CountedMissionTest, EnemyFalseKillMissionNeverCompletes) {
    play(R"({ "objects": [
        { "id": "Hud", "components": [ { "type": "Label" }, { "type": "EnemyFalseKillMission" } ] },
        { "id": "Body", "tag": "Flesh" }, { "id": "Shown" }, { "id": "Hidden", "active": false } ] })");
    t->world.destroy(&at("Body"));
    const std::size_t before = t->events().size();
    for (int kill = 0; kill < 3; ++kill) {
        call("Hud", "EnemyFalseKillMission", "CountingKills");
        // Three rounds of 2 s give 6 s, twice the longest wait of the routine missions tested
        // above, which is FuseMission's 3 s.
        run_for(2.0);
    }
    // The checks below mean something only if the tagged object is really gone and Hud is still
    // there, so the test stops here otherwise.
    ASSERT_EQ(find("Body"), nullptr);
    ASSERT_NE(find("Hud"), nullptr);
    EXPECT_EQ(label(), "3");
    EXPECT_TRUE(active("Shown"));
    EXPECT_FALSE(active("Hidden"));
    EXPECT_EQ(t->world.scheduler().routine_count(), 0u);
    const auto switches = [](const std::string& e) { return e.starts_with("active") || e.starts_with("destroy"); };
    const std::vector<std::string> events = t->events();
    for (std::size_t i = before; i < events.size(); ++i) {
        // The test destroyed Body itself, so that event is expected. An activity change or
        // destruction of anything else is a failure.
        if (events[i] == "destroy Body") continue;
        EXPECT_FALSE(switches(events[i])) << events[i];
    }
}

} // namespace
} // namespace fieldops::testing
