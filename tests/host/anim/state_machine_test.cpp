/*
 * Runs StateMachine components on small scenes and checks their states, normalized time, driven
 * Swatch fields, fired events and runtime log lines. A typical test loads a scene and steps once,
 * which enters the entry state at time 0. It then changes a parameter and steps again: that step
 * takes the transition and shows the new state at its start, and time advances from the step after
 * it. Frames last 1/64 s, so expected times follow from counting frames since entry.
 */
#include "anim_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace fieldops::anim_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The two Swatches tell targets apart: one shares the machine's object, the other sits on a child
// below it. Overlay's alpha starts at 0.5, neither end of the fade, so a track that drives it too
// early or misses its first key would show.
constexpr const char* kFader = R"({ "objects": [
  { "id": "Fader", "components": [ { "type": "StateMachine", "controller": "anim:fader" }, { "type": "Swatch" } ],
    "children": [ { "id": "Overlay", "components": [ { "type": "Swatch", "color": [0.2, 0.4, 0.6, 0.5] } ] } ] } ] })";

using StateMachineTest = AnimTest;

// Follows one state that does not loop from its entry past its end. Fading lasts 32 frames, so 16,
// 8 and 8 steps after entry land on normalized times 0.5, 0.75 and 1.
TEST_F(StateMachineTest, TriggerRunsTheFadeToItsEndDrivingFieldsAndFiringItsEventOnce) {
    load(kFader);
    t.step();
    auto& machine = get<StateMachine>("Fader");
    auto& self = get<Swatch>("Fader");
    auto& overlay = get<Swatch>("Fader/Overlay");
    EXPECT_TRUE(machine.is_in_state("Clear"));
    EXPECT_FLOAT_EQ(machine.normalized_time(), 0.0f); // the first frame of a run takes no time
    EXPECT_FLOAT_EQ(overlay.color.a, 0.5f);           // no track in the entry state

    machine.set_trigger("FadeOut");
    // This step enters Fading without adding time, yet the tracks already write their first
    // values: alpha falls from 0.5 to 0 and level becomes 10.
    t.step();
    EXPECT_EQ(machine.current_state(), "Fading");
    EXPECT_FLOAT_EQ(machine.normalized_time(), 0.0f);
    EXPECT_FLOAT_EQ(overlay.color.a, 0.0f);
    EXPECT_FLOAT_EQ(self.level, 10.0f);

    t.step(16); // half of the 0.5 s state
    EXPECT_FLOAT_EQ(machine.normalized_time(), 0.5f);
    EXPECT_FLOAT_EQ(overlay.color.a, 0.5f);
    EXPECT_FLOAT_EQ(overlay.color.r, 0.2f); // only the part the track names
    EXPECT_FLOAT_EQ(self.level, 30.0f);
    // The level track turns at the half: it climbs from 10 to 30, then falls to 20 at the end, so
    // three quarters of the way gives (30 + 20) / 2 = 25.
    t.step(8);
    EXPECT_FLOAT_EQ(self.level, 25.0f);
    EXPECT_EQ(self.fades, 0);

    t.step(8);
    EXPECT_FLOAT_EQ(machine.normalized_time(), 1.0f);
    EXPECT_FLOAT_EQ(overlay.color.a, 1.0f);
    EXPECT_FLOAT_EQ(self.level, 20.0f);
    EXPECT_EQ(self.fades, 1);
    EXPECT_EQ(overlay.fades, 0); // events reach the machine's own object only

    t.step(100); // a state that does not loop stays at its end
    EXPECT_FLOAT_EQ(machine.normalized_time(), 1.0f);
    EXPECT_EQ(self.fades, 1);
    EXPECT_TRUE(machine.is_in_state("Fading"));
    EXPECT_THAT(runtime_lines(), IsEmpty());
}

// The first layer's state lasts 16 frames. Tick sits at time 0 and so also fires on entry, while
// Ping lies inside the loop; after whole loops ticks is therefore one ahead of pings.
TEST_F(StateMachineTest, LoopingStateFiresItsEventsOncePerLoopOnEveryReceiver) {
    load(R"({ "objects": [
      { "id": "Drum", "components": [ { "type": "StateMachine", "controller": "anim:pulse" },
                                      { "type": "Swatch" }, { "type": "Bell" }, { "type": "Gong" } ] } ] })");
    t.step();
    auto& machine = get<StateMachine>("Drum");
    const auto& swatch = get<Swatch>("Drum");
    EXPECT_EQ(swatch.ticks, 1); // "at": 0 fires on entering
    EXPECT_EQ(swatch.pings, 0);

    // 64 / 16 = 4 wraps, each firing Tick again: 1 + 4 = 5. A loop that has just been completed
    // reads as time 0, not 1.
    t.step(64); // 64 frames of 1/64 s: four loops of 0.25 s
    EXPECT_EQ(swatch.pings, 4);
    EXPECT_EQ(get<Bell>("Drum").pings, 4);
    EXPECT_EQ(get<Gong>("Drum").pings, 0); // its Ping takes an argument: not an event
    EXPECT_EQ(swatch.ticks, 5);
    EXPECT_FLOAT_EQ(machine.normalized_time(), 0.0f);

    t.step(8);
    EXPECT_FLOAT_EQ(machine.normalized_time(), 0.5f);
    EXPECT_EQ(swatch.pings, 5);

    // The second layer runs on its own.
    EXPECT_EQ(machine.layer_count(), 2u);
    EXPECT_EQ(machine.current_state(1), "Low");
    EXPECT_FLOAT_EQ(machine.normalized_time(1), 1.0f); // 72 frames: past the end of a 1 s state
    // Layers count from 0, so 2 is past the last one; asking for it gives an empty name.
    EXPECT_EQ(machine.current_state(2), "");
    EXPECT_FALSE(machine.is_in_state("Beat", 1));
    // Gong's unfit Ping adds no line, since Swatch and Bell did receive that event.
    EXPECT_THAT(runtime_lines(), ElementsAre("[runtime] StateMachine on Drum: event Nobody has no receiver"));
}

// No Swatch is needed here: these tests read states and parameters. The controller declares an int
// Speed, a bool Open and a trigger Go.
constexpr const char* kGates = R"({ "objects": [
  { "id": "Gate", "components": [ { "type": "StateMachine", "controller": "anim:gates" } ] } ] })";

// Each row sets parameters while the machine is in Idle and names the state one step later. The
// rows sit on both sides of a bound: Speed 4 still leads to Slow, 5 leads to Fast.
TEST_F(StateMachineTest, TransitionsCompareParametersAndTakeTheFirstMatchInListOrder) {
    struct Case {
        const char* name;
        std::function<void(StateMachine&)> set;
        const char* state;
    };
    const std::vector<Case> cases = {
        {"nothing set", [](StateMachine&) {}, "Idle"},
        {"int above and below", [](StateMachine& m) { m.set_int("Speed", 2); }, "Slow"},
        {"int just below", [](StateMachine& m) { m.set_int("Speed", 4); }, "Slow"},
        {"int above, bool equal", [](StateMachine& m) { m.set_int("Speed", 5); }, "Fast"},
        {"bool not equal", [](StateMachine& m) { m.set_bool("Open", true); }, "Open"},
        {"int not equal blocks",
         [](StateMachine& m) {
             m.set_bool("Open", true);
             m.set_int("Speed", 3);
         },
         "Slow"},
        {"earlier rule wins",
         [](StateMachine& m) {
             m.set_int("Speed", 7);
             m.set_bool("Open", true);
         },
         "Open"},
        {"bool set back",
         [](StateMachine& m) {
             m.set_bool("Open", true);
             m.set_bool("Open", false);
         },
         "Idle"},
        {"trigger from any state", [](StateMachine& m) { m.set_trigger("Go"); }, "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again for each row puts the machine back in Idle with its default parameters, so
        // the Speed or Open of one row does not leak into the next.
        load(kGates);
        t.step();
        auto& machine = get<StateMachine>("Gate");
        c.set(machine);
        t.step();
        EXPECT_EQ(machine.current_state(), c.state);
    }
    EXPECT_THAT(runtime_lines(), IsEmpty());
}

// A Go set while Back is current cannot fire there, so it waits until the machine is in Idle and
// is spent on the way to Back. The machine takes one transition per step, which is why the states
// below alternate.
TEST_F(StateMachineTest, TriggerIsConsumedOnlyByTheTransitionThatFires) {
    load(kGates);
    t.step();
    auto& machine = get<StateMachine>("Gate");
    machine.set_trigger("Go");
    t.step();
    ASSERT_TRUE(machine.is_in_state("Back"));
    t.step(8);

    // "*" never re-enters the state it leads to: the trigger stays set and time goes on.
    machine.set_trigger("Go");
    t.step();
    EXPECT_TRUE(machine.is_in_state("Back"));
    // Back lasts 64 frames: the 8 steps before and this one make 9. Entering it again would have
    // put the time back to 0.
    EXPECT_FLOAT_EQ(machine.normalized_time(), 9.0f / 64);

    // A Speed below 0 leads from Back to Idle, and taking that transition leaves the pending Go
    // untouched.
    machine.set_int("Speed", -1);
    t.step();
    EXPECT_TRUE(machine.is_in_state("Idle"));
    t.step(); // the trigger left over from Back
    EXPECT_TRUE(machine.is_in_state("Back"));
    t.step(); // Speed still -1
    EXPECT_TRUE(machine.is_in_state("Idle"));
    t.step(5); // and the trigger is used up
    EXPECT_TRUE(machine.is_in_state("Idle"));

    machine.set_int("Speed", 0);
    // Set and reset between the same two steps, the trigger is gone before a transition can see
    // it.
    machine.set_trigger("Go");
    machine.reset_trigger("Go");
    t.step();
    EXPECT_TRUE(machine.is_in_state("Idle"));
    EXPECT_EQ(machine.get_int("Speed"), 0);
}

// Sends the trigger calls as messages with the parameter name as argument. The reset before the
// step cancels the first SetTrigger, so the machine stays in Idle until the second.
TEST_F(StateMachineTest, OperationsFromContentSetAndResetTriggers) {
    load(kGates);
    t.step();
    SceneObject& gate = object("Gate");
    auto& machine = get<StateMachine>("Gate");
    EXPECT_TRUE(t.world.send_message(gate, "SetTrigger", std::string("Go"), true));
    EXPECT_TRUE(t.world.send_message(gate, "ResetTrigger", std::string("Go"), true));
    t.step();
    EXPECT_TRUE(machine.is_in_state("Idle"));
    EXPECT_TRUE(t.world.send_message(gate, "SetTrigger", std::string("Go"), true));
    t.step();
    EXPECT_TRUE(machine.is_in_state("Back"));
}

// With a wrong name or kind a setter changes nothing and a getter returns 0 or false. Three int
// calls on Nope give one line, as do the two trigger calls on Open.
TEST_F(StateMachineTest, UnknownOrMismatchedParametersAreReportedOncePerName) {
    load(kGates);
    t.step();
    auto& machine = get<StateMachine>("Gate");
    machine.set_int("Nope", 3);
    machine.set_int("Nope", 4);
    EXPECT_EQ(machine.get_int("Nope"), 0);
    EXPECT_FALSE(machine.get_bool("Speed"));
    machine.set_trigger("Open");
    machine.reset_trigger("Open");
    machine.set_bool("Open", true); // the right kind works beside the reports
    EXPECT_TRUE(machine.get_bool("Open"));
    t.step();
    EXPECT_THAT(runtime_lines(),
                ElementsAre("[runtime] StateMachine on Gate: no int parameter \"Nope\" in anim:gates",
                            "[runtime] StateMachine on Gate: no bool parameter \"Speed\" in anim:gates",
                            "[runtime] StateMachine on Gate: no trigger parameter \"Open\" in anim:gates"));
}

// Of the nine steps one enters Fading and eight take time, giving 8 / 32 = 0.25. Alpha runs evenly
// from 0 to 1, so it equals the normalized time. The last 24 steps complete the 32 frames and fire
// the event.
TEST_F(StateMachineTest, TimeScaleZeroFreezesTimeTracksAndEvents) {
    load(kFader);
    t.step();
    auto& machine = get<StateMachine>("Fader");
    auto& overlay = get<Swatch>("Fader/Overlay");
    machine.set_trigger("FadeOut");
    t.step(9);
    const float frozen = machine.normalized_time();
    ASSERT_FLOAT_EQ(frozen, 8.0f / 32);

    t.world.set_time_scale(0.0f);
    t.step(200);
    EXPECT_FLOAT_EQ(machine.normalized_time(), frozen);
    EXPECT_FLOAT_EQ(overlay.color.a, frozen);
    EXPECT_EQ(get<Swatch>("Fader").fades, 0);

    t.world.set_time_scale(1.0f);
    t.step(24);
    EXPECT_EQ(get<Swatch>("Fader").fades, 1);
}

TEST_F(StateMachineTest, MissingTrackTargetsAreReportedOnceAndSkipped) {
    load(R"({ "objects": [
      { "id": "Rig", "components": [ { "type": "StateMachine", "controller": "anim:holes" }, { "type": "Swatch" } ] } ] })");
    t.step();
    auto& machine = get<StateMachine>("Rig");
    EXPECT_FLOAT_EQ(get<Swatch>("Rig").level, 5.0f); // the one good track still drives
    machine.set_trigger("Go");
    t.step();
    // The first Go led out of A and this one leads back, so the tracks of A are met a second time
    // without new reports.
    machine.set_trigger("Go");
    t.step();
    ASSERT_TRUE(machine.is_in_state("A")); // entered twice, reported once
    // Each led by where its "field" sits in the asset.
    const std::string file = "[runtime] " + (testing::fixtures_dir() / "anims" / "holes.json").string();
    // The four tracks fail at different points: the child, the component, the part of a field, and
    // a field that is no float.
    EXPECT_THAT(runtime_lines(),
                ElementsAre(file + ":5:32: StateMachine on Rig: track Nobody/Swatch.level: Rig has no child Nobody",
                            file + ":6:32: StateMachine on Rig: track Bell.level: no Bell on Rig",
                            file + ":7:32: StateMachine on Rig: track Swatch.color.q: Swatch.color has no float there",
                            file + ":8:32: StateMachine on Rig: track Swatch.label: Swatch.label has no float there"));
}

// Overlay goes away three frames into Fading, when its track has already been driving it. The
// final level and the single fade show that the other track and the event carry on.
TEST_F(StateMachineTest, TargetDestroyedMidStateIsPassedOver) {
    load(kFader);
    t.step();
    auto& machine = get<StateMachine>("Fader");
    machine.set_trigger("FadeOut");
    t.step(4);
    t.world.destroy(&object("Fader/Overlay"));
    t.step(40);
    EXPECT_EQ(t.world.find_path("Fader/Overlay"), nullptr);
    EXPECT_FLOAT_EQ(get<Swatch>("Fader").level, 20.0f);
    EXPECT_EQ(get<Swatch>("Fader").fades, 1);
}

TEST_F(StateMachineTest, BadControllerIsReportedWithItsPositionAndLeavesTheMachineIdle) {
    load(R"({ "objects": [
      { "id": "Broken", "components": [ { "type": "StateMachine", "controller": "anim:broken_controller" } ] },
      { "id": "Unset", "components": [ { "type": "StateMachine" } ] } ] })");
    t.step();
    auto& broken = get<StateMachine>("Broken");
    broken.set_trigger("Go");
    get<StateMachine>("Unset").set_bool("Open", true);
    t.step(3);
    EXPECT_FALSE(broken.loaded());
    EXPECT_EQ(broken.current_state(), "");
    EXPECT_FLOAT_EQ(broken.normalized_time(), 0.0f);
    const auto lines = runtime_lines();
    // One line in all: the parameter calls on Broken and Unset add none, though a loaded machine
    // would report a name it lacks.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("broken_controller.json:3:45: \"length\" must be above 0 seconds, got -2"));
}

} // namespace
} // namespace fieldops::anim_test
