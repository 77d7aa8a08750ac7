/*
 * Checks which trigger callbacks a pair of colliders produces, in what order and on which step.
 * Scenes carry probes that write each callback into the fixture's list; a test moves or switches
 * objects, runs one frame and compares the whole list. The first group uses one zone with two
 * movers to fix the life of a pair: enter, stay, exit, filters and destruction. The second group
 * starts levels without a settling step, to show that a pair enters only if one side belongs to
 * something the runtime moves.
 */
#include "physics_test_world.hpp"

#include "host/core/transform.hpp"
#include "host/physics/capsule_controller.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A 2 m trigger box at the origin, and waiting outside it a kinematic ball of radius 0.5 and a character, both
// moved by code.
const char* const k_zone = R"({ "objects": [
    { "id": "Zone", "components": [
        { "type": "Collider", "size": [2, 2, 2], "trigger": true }, { "type": "TriggerProbe" } ] },
    { "id": "Ball", "position": [5, 0, 0], "components": [
        { "type": "Collider", "shape": "sphere", "radius": 0.5 }, { "type": "Body", "kinematic": true },
        { "type": "TriggerProbe" } ] },
    { "id": "Other", "position": [-5, 0, 0], "components": [
        { "type": "Collider", "shape": "capsule", "radius": 0.5, "height": 2 },
        { "type": "CapsuleController", "radius": 0.5, "height": 2 }, { "type": "TriggerProbe" } ] } ] })";

class TriggersTest : public PhysicsWorldFixture {
protected:
    // Loading includes one step with both movers outside the zone, so each test starts with no
    // pair in contact.
    void SetUp() override { load(k_zone); }
    void move(const char* name, Vec3 p) { at(name).transform().set_position(p); }
    Collider& collider(const char* name) { return *at(name).get_component<Collider>(); }
};

// The step a pair starts touching brings its entry and its first stay.
TEST_F(TriggersTest, EnterOnceStayEachStepExitOnce) {
    EXPECT_THAT(step(), IsEmpty());
    move("Ball", {0.5f, 0, 0});
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));
    EXPECT_THAT(step(), ElementsAre("Zone stay Ball", "Ball stay Zone"));
    EXPECT_THAT(step(), ElementsAre("Zone stay Ball", "Ball stay Zone"));
    move("Ball", {5, 0, 0});
    // The step that finds the pair apart brings the exits alone, with no last stay. In each phase
    // the zone hears first, as it was created first.
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball", "Ball exit Zone"));
    EXPECT_THAT(step(), IsEmpty());
}

TEST_F(TriggersTest, OverlappingBoundsAloneIsNoContact) {
    // The ball's bounds reach into the box's corner, the ball itself does not (0.57 m from the corner).
    move("Ball", {1.4f, 1.4f, 0});
    EXPECT_THAT(step(), IsEmpty());
    move("Ball", {1.3f, 0, 0}); // touching a face by 0.2
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));
}

TEST_F(TriggersTest, PairsComeInCreationOrderWhateverThePhase) {
    move("Ball", {0.5f, 0, 0});
    step();
    move("Ball", {5, 0, 0});
    move("Other", {-0.5f, 0, 0});
    // Callbacks are grouped by pair, not by phase: Ball was created before Other, so its exit
    // comes ahead of Other's entry. Two exits are not held back until after the entries, nor the
    // other way round.
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball", "Ball exit Zone", "Zone enter Other", "Other enter Zone",
                                    "Zone stay Other", "Other stay Zone"));
}

TEST_F(TriggersTest, DisabledOrDeactivatedLeavesAndComesBackInside) {
    move("Ball", {0.5f, 0, 0});
    step();
    collider("Ball").set_enabled(false);
    // Only the collider is off. The object is still active and its probe enabled, so Ball hears
    // its own exit too.
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball", "Ball exit Zone"));
    EXPECT_THAT(step(), IsEmpty());
    collider("Ball").set_enabled(true);
    // Coming back counts as a new contact although Ball never moved: entry and first stay arrive
    // together again.
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));

    // An inactive object's components hear nothing; the zone still sees it leave and come back.
    at("Ball").set_active(false);
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball"));
    EXPECT_THAT(step(), IsEmpty());
    at("Ball").set_active(true);
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));

    // The trigger itself switched off.
    collider("Zone").set_enabled(false);
    // The zone's probe is a component of its own and still hears the exit when the zone's collider
    // is switched off.
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball", "Ball exit Zone"));
    EXPECT_THAT(step(), IsEmpty());
}

TEST_F(TriggersTest, DestroyedInsideIsDroppedWithoutCallbacks) {
    move("Ball", {0.5f, 0, 0});
    step();
    t.world.destroy(&at("Ball"));
    // It is still there until the frame ends, then forgotten: no exit either way.
    EXPECT_THAT(step(), ElementsAre("Zone stay Ball", "Ball stay Zone"));
    EXPECT_THAT(step(), IsEmpty());
    // The zone has to go on working for others after the destroyed ball has been dropped.
    move("Other", {0, 0, 0});
    EXPECT_THAT(step(), ElementsAre("Zone enter Other", "Other enter Zone", "Zone stay Other", "Other stay Zone"));
}

TEST_F(TriggersTest, LayerMatrixAndIgnoredPairsKeepShapesApart) {
    at("Ball").set_layer(8);
    physics.set_layer_collision(8, 0, false);
    // Set as (8, 0) and asked as (0, 8): the order of the two layers does not matter. The pair is
    // switched on again below in the other order.
    EXPECT_FALSE(physics.layers_collide(0, 8));
    move("Ball", {0.5f, 0, 0});
    EXPECT_THAT(step(), IsEmpty());
    physics.set_layer_collision(0, 8, true);
    // Ball was already inside, so allowing the layers is enough to start the contact on the next
    // step.
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));

    // Ignoring a pair that is in contact ends it like a parting, with an exit on both sides.
    physics.ignore_collision(collider("Zone"), collider("Ball"));
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball", "Ball exit Zone"));
    // Ignored before Other arrives, so this pair never starts and has nothing to end.
    physics.ignore_collision(collider("Zone"), collider("Other"));
    move("Other", {0, 0, 0});
    EXPECT_THAT(step(), IsEmpty());
    // The last argument lifts the ignoring for this pair only: Other is inside the zone as well
    // and stays silent.
    physics.ignore_collision(collider("Zone"), collider("Ball"), false);
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));
}

TEST_F(TriggersTest, AFastMoverCanPassAThinTriggerUnseen) {
    // Overlap is tested at each step's end, not swept: a ball crossing the 2 m box between two steps is missed.
    move("Ball", {-5, 0, 0});
    // Gives the ball one step at rest on the far side, so that the two steps see it at x = -5 and
    // x = 5 and never between.
    step();
    move("Ball", {5, 0, 0});
    EXPECT_THAT(step(), IsEmpty());
}

TEST_F(TriggersTest, NoStepsWhileTimeStandsStill) {
    // Frames still run at scale 0 but no physics step does, so the move goes unnoticed until time
    // runs again. The first step after that reports the entry.
    t.world.set_time_scale(0.0f);
    move("Ball", {0.5f, 0, 0});
    EXPECT_THAT(step(), IsEmpty());
    EXPECT_THAT(step(), IsEmpty());
    t.world.set_time_scale(1.0f);
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));
}

// A floor whose top is at y = 0 and a 2 m zone sitting 0.1 m into it; each case adds its own objects.
std::string rule_level(const std::string& extra) {
    // The extra objects go in after Floor and Zone, so the zone is the older side of its pairs and
    // is expected first. The comma is added only when there is something to follow it, since JSON
    // allows none at the end of a list.
    return R"({ "objects": [
    { "id": "Floor", "position": [0, -0.5, 0], "components": [
        { "type": "Collider", "size": [20, 1, 20] }, { "type": "TriggerProbe" } ] },
    { "id": "Zone", "position": [0, 0.9, 0], "components": [
        { "type": "Collider", "size": [2, 2, 2], "trigger": true }, { "type": "TriggerProbe" } ] })" +
           (extra.empty() ? "" : ",\n    " + extra) + "] }";
}

// Starts clear of the zone, its near side at x = 4.5 against the zone's edge at x = 1.
const char* const k_kinematic_crate = R"({ "id": "Crate", "position": [5, 1, 0], "components": [
    { "type": "Collider", "size": [1, 1, 1] }, { "type": "Body", "kinematic": true }, { "type": "TriggerProbe" } ] })";
// The capsule's lower end is 1.05 - 1 = 0.05 above the floor, and its side at x = -2.6 is well
// outside the zone.
const char* const k_walker = R"({ "id": "Walker", "position": [-3, 1.05, 0], "components": [
    { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
    { "type": "CapsuleController", "radius": 0.4, "height": 2 }, { "type": "TriggerProbe" } ] })";

// The members are public because the case tables hold functions that take a TriggerRuleTest& and
// call them from outside the class; protected access would not reach through that reference.
class TriggerRuleTest : public PhysicsWorldFixture {
public:
    // Starts a level without stepping it, so that its first physics step is seen too.
    void start(const std::string& json) {
        const LoadResult r = t.load_text(json);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }
    void move(const char* name, Vec3 p) { at(name).transform().set_position(p); }
    // The enter and exit callbacks of a few frames.
    std::vector<std::string> entries_and_exits(int frames) {
        // Stays are filtered out, so a case need not know on which of its frames the contact
        // began. Each step() clears the list first, so callbacks from before the first frame are
        // not counted.
        std::vector<std::string> out;
        for (int f = 0; f < frames; ++f)
            for (const std::string& call : step())
                if (call.find(" stay ") == std::string::npos) out.push_back(call);
        return out;
    }
};

TEST_F(TriggerRuleTest, APairEntersOnlyWhenTheRuntimeMovesOneOfItsColliders) {
    const struct {
        const char* what;
        std::string extra;
        // Runs once between loading and the first step; null leaves the level as loaded.
        std::function<void(TriggerRuleTest&)> act;
        // The flying ball needs 20: at 10 m/s and 0.02 s a step it covers about 4 m, from x = -3
        // to 1. It touches the zone at x = -1.5 and would leave at 1.5, so only the entry is seen.
        int frames;
        std::vector<std::string> calls;
    } cases[] = {
        {"a zone touching the floor", "", nullptr, 3, {}},
        {"an exit switched on while it touches the floor",
         R"({ "id": "Exit", "active": false, "position": [5, 0.9, 0], "components": [
             { "type": "Collider", "size": [2, 2, 2], "trigger": true }, { "type": "TriggerProbe" } ] })",
         [](TriggerRuleTest& f) { f.at("Exit").set_active(true); },
         3,
         {}},
        {"a zone inside a larger zone",
         R"({ "id": "Region", "position": [0, 1, 0], "components": [
             { "type": "Collider", "size": [10, 10, 10], "trigger": true }, { "type": "TriggerProbe" } ] })",
         nullptr,
         3,
         {}},
        {"level geometry moved into the zone by code",
         R"({ "id": "Crate", "position": [5, 1, 0], "components": [
             { "type": "Collider", "size": [1, 1, 1] }, { "type": "TriggerProbe" } ] })",
         [](TriggerRuleTest& f) {
             // Without a Body or controller the crate is level geometry, and setting its position
             // does not make it a mover: it ends up inside the zone and nothing is called.
             f.move("Crate", {0, 1, 0});
         },
         3,
         {}},
        {"a dynamic body flying in",
         R"({ "id": "Ball", "position": [-3, 1, 0], "components": [
             { "type": "Collider", "shape": "sphere", "radius": 0.5 },
             { "type": "Body", "gravity": false, "velocity": [10, 0, 0] }, { "type": "TriggerProbe" } ] })",
         nullptr,
         20,
         {"Zone enter Ball", "Ball enter Zone"}},
        {"a kinematic body moved by code",
         k_kinematic_crate,
         [](TriggerRuleTest& f) {
             // The same move as for the level geometry above, but the kinematic Body makes the
             // crate a mover.
             f.move("Crate", {0, 1, 0});
         },
         3,
         {"Zone enter Crate", "Crate enter Zone"}},
        {"a character walking in",
         k_walker,
         [](TriggerRuleTest& f) {
             f.at("Walker").get_component<CapsuleController>()->move({3, 0, 0});
         },
         3,
         {"Zone enter Walker", "Walker enter Zone"}},
        {"a collider carried by a character above it",
         R"({ "id": "Rig", "position": [-5, 1, 0], "components": [
             { "type": "CapsuleController" } ], "children": [
             { "id": "Hand", "position": [0, 1.5, 0], "components": [
                 { "type": "Collider", "shape": "sphere", "radius": 0.2 }, { "type": "TriggerProbe" } ] } ] })",
         [](TriggerRuleTest& f) {
             // Hand has no mover of its own and counts through its parent's controller. It ends up
             // at y = 1.5, inside the zone, which reaches from -0.1 to 1.9.
             f.move("Rig", {0, 0, 0});
         },
         3,
         {"Zone enter Hand", "Hand enter Zone"}},
        {"a trigger on a body moving into a wall",
         R"({ "id": "Sensor", "position": [5, 3, 0], "components": [
             { "type": "Collider", "size": [1, 1, 1], "trigger": true }, { "type": "Body", "kinematic": true },
             { "type": "TriggerProbe" } ] },
           { "id": "Wall", "position": [8, 3, 0], "components": [
             { "type": "Collider", "size": [1, 3, 1] }, { "type": "TriggerProbe" } ] })",
         [](TriggerRuleTest& f) {
             // The sensor then reaches x = 8 and the wall starts at 7.5. The wall is static, so
             // one moving side is enough, and here it is the trigger. Both are far enough from
             // Zone not to touch it.
             f.move("Sensor", {7.5f, 3, 0});
         },
         3,
         {"Sensor enter Wall", "Wall enter Sensor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(rule_level(c.extra));
        if (c.act) c.act(*this);
        // The whole list is compared in order, so an unexpected pair, such as one with the floor,
        // fails the case as well.
        EXPECT_EQ(entries_and_exits(c.frames), c.calls);
    }
}

TEST_F(TriggerRuleTest, APairThatNeverEnteredNeverExitsAndOneThatStopsMovingLeaves) {
    // The zone and the floor part: they never entered, so nothing exits.
    start(rule_level(""));
    EXPECT_THAT(entries_and_exits(2), IsEmpty());
    // The two were overlapping and are now far apart, but with no mover in the pair there was no
    // entry to undo.
    move("Floor", {0, -10, 0});
    EXPECT_THAT(entries_and_exits(2), IsEmpty());
    at("Zone").set_active(false);
    EXPECT_THAT(entries_and_exits(2), IsEmpty());

    // A mover switched off inside the zone is level geometry from then on: it leaves, with no stay after.
    const struct {
        const char* extra;
        const char* name;
        // The lambdas below spell out the Component& return type; a deduced one would drop the
        // reference and return a component by value instead of the one in the scene.
        std::function<Component&(SceneObject&)> mover;
    } cases[] = {
        {k_kinematic_crate, "Crate", [](SceneObject& o) -> Component& { return *o.get_component<Body>(); }},
        {k_walker, "Walker", [](SceneObject& o) -> Component& { return *o.get_component<CapsuleController>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(rule_level(c.extra));
        move(c.name, {0, 1.05f, 0});
        const std::string zone_side = std::string("Zone enter ") + c.name,
                          own_side = std::string(c.name) + " enter Zone";
        // One frame is enough: the mover is put inside before the level's first step, and that
        // step already reports the entry.
        EXPECT_THAT(entries_and_exits(1), ElementsAre(zone_side, own_side));
        Component& mover = c.mover(at(c.name));
        mover.set_enabled(false);
        // Uses step() and not the filtered list, so that a stay after the switch-off would show.
        EXPECT_THAT(step(), ElementsAre(std::string("Zone exit ") + c.name, std::string(c.name) + " exit Zone"));
        EXPECT_THAT(step(), IsEmpty());
        // The object stands still while its mover is switched on again, and the pair enters once
        // more: what counts is having an enabled mover, not having changed place.
        mover.set_enabled(true);
        EXPECT_THAT(entries_and_exits(1), ElementsAre(zone_side, own_side));
    }
}

} // namespace
} // namespace fieldops::testing
