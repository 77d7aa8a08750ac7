#include "physics_test_world.hpp"

#include "host/core/transform.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A 2 m trigger box at the origin and a ball of radius 0.5 waiting outside it.
const char* const k_zone = R"({ "objects": [
    { "id": "Zone", "components": [
        { "type": "Collider", "size": [2, 2, 2], "trigger": true }, { "type": "TriggerProbe" } ] },
    { "id": "Ball", "position": [5, 0, 0], "components": [
        { "type": "Collider", "shape": "sphere", "radius": 0.5 }, { "type": "TriggerProbe" } ] },
    { "id": "Other", "position": [-5, 0, 0], "components": [
        { "type": "Collider", "shape": "capsule", "radius": 0.5, "height": 2 }, { "type": "TriggerProbe" } ] } ] })";

class TriggersTest : public PhysicsWorldFixture {
protected:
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
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball", "Ball exit Zone", "Zone enter Other", "Other enter Zone",
                                    "Zone stay Other", "Other stay Zone"));
}

TEST_F(TriggersTest, DisabledOrDeactivatedLeavesAndComesBackInside) {
    move("Ball", {0.5f, 0, 0});
    step();
    collider("Ball").set_enabled(false);
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball", "Ball exit Zone"));
    EXPECT_THAT(step(), IsEmpty());
    collider("Ball").set_enabled(true);
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));

    // An inactive object's components hear nothing; the zone still sees it leave and come back.
    at("Ball").set_active(false);
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball"));
    EXPECT_THAT(step(), IsEmpty());
    at("Ball").set_active(true);
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));

    // The trigger itself switched off.
    collider("Zone").set_enabled(false);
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
    move("Other", {0, 0, 0});
    EXPECT_THAT(step(), ElementsAre("Zone enter Other", "Other enter Zone", "Zone stay Other", "Other stay Zone"));
}

TEST_F(TriggersTest, LayerMatrixAndIgnoredPairsKeepShapesApart) {
    at("Ball").set_layer(8);
    physics.set_layer_collision(8, 0, false);
    EXPECT_FALSE(physics.layers_collide(0, 8));
    move("Ball", {0.5f, 0, 0});
    EXPECT_THAT(step(), IsEmpty());
    physics.set_layer_collision(0, 8, true);
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));

    physics.ignore_collision(collider("Zone"), collider("Ball"));
    EXPECT_THAT(step(), ElementsAre("Zone exit Ball", "Ball exit Zone"));
    physics.ignore_collision(collider("Zone"), collider("Other"));
    move("Other", {0, 0, 0});
    EXPECT_THAT(step(), IsEmpty());
    physics.ignore_collision(collider("Zone"), collider("Ball"), false);
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));
}

TEST_F(TriggersTest, AFastMoverCanPassAThinTriggerUnseen) {
    // Overlap is tested at each step's end, not swept: a ball crossing the 2 m box between two steps is missed.
    move("Ball", {-5, 0, 0});
    step();
    move("Ball", {5, 0, 0});
    EXPECT_THAT(step(), IsEmpty());
}

TEST_F(TriggersTest, NoStepsWhileTimeStandsStill) {
    t.world.set_time_scale(0.0f);
    move("Ball", {0.5f, 0, 0});
    EXPECT_THAT(step(), IsEmpty());
    EXPECT_THAT(step(), IsEmpty());
    t.world.set_time_scale(1.0f);
    EXPECT_THAT(step(), ElementsAre("Zone enter Ball", "Ball enter Zone", "Zone stay Ball", "Ball stay Zone"));
}

} // namespace
} // namespace fieldops::testing
