/*
 * Checks three movers: an object that bobs, one that spins and a walker that follows waypoints.
 * play() loads a JSON scene and runs its first frame, run() or single steps advance it, and the
 * transforms are then compared with expected values. The walker's waypoint index is private, so
 * field() reads it as text through the class description. walk() supplies the route for the tests
 * whose walker has a character controller.
 */
#include "ambient/motion_effects.hpp"

#include "ambient_test_world.hpp"
#include "host/core/reflection.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace fieldops::testing {
namespace {

struct MotionTest : AmbientTest {
    Vec3 position(const std::string& path) const { return at(path).transform().position(); }
    // A private field of a component, as a watch reads it.
    std::string field(const std::string& path, const std::string& type, const std::string& name) const {
        // The object must carry a component of this type with a field of this name, as both
        // lookups are dereferenced at once. The value comes back as text, so an index is compared
        // with "0", not 0.
        const Component* c = at(path).component_named(type);
        return c->class_desc().field(name)->text(*c);
    }
};

// The runs add up, so the samples fall 0.25, 0.75, 1.75 and 3.75 s after the first frame. The
// expected height is taken from the game clock at each sample, which catches drift that builds up
// over time.
TEST_F(MotionTest, UpDownBobsAUnitAboutItsStartAtItsForcedSpeed) {
    play(R"({ "objects": [ { "id": "Buoy", "position": [2, 5, -1],
        "components": [ { "type": "UpDown", "maxSpeed": 10 } ] } ] })");
    EXPECT_EQ(get<UpDown>("Buoy").maxSpeed, UpDown::k_forced_speed) << "the level's speed is not read";
    for (const double seconds : {0.25, 0.5, 1.0, 2.0}) {
        run(seconds);
        SCOPED_TRACE(now());
        EXPECT_NEAR(position("Buoy").y, 5 + std::sin(now() * 3.0f), 1e-4);
        EXPECT_FLOAT_EQ(position("Buoy").x, 2);
        EXPECT_FLOAT_EQ(position("Buoy").z, -1);
    }
}

TEST_F(MotionTest, RotateModelTurnsSixtyDegreesASecondAtAnyFrameRate) {
    for (const double dt : {1.0 / 60.0, 1.0 / 25.0}) {
        SCOPED_TRACE(dt);
        play(R"({ "objects": [ { "id": "Prop", "rotation": [0, 30, 0],
            "components": [ { "type": "RotateModel" } ] } ] })",
             {}, dt);
        // Read after play(), so whatever the first frame turned is left out. The next second is 60
        // steps of 1 degree or 25 steps of 2.4 degrees, 60 degrees both ways.
        const float start = at("Prop").transform().local_euler_angles().y;
        run(1.0);
        EXPECT_NEAR(at("Prop").transform().local_euler_angles().y - start, 60, 1e-2);
    }
}

// A walker's capsule at the origin and waypoints A (x = 4, high above it), B (z = 4) and C (x = -4).
std::string walk(const std::string& fields, const std::string& points = R"(["@A", "@B", "@C"])") {
    // `points` must be a JSON array, and `fields` a list of members without a leading comma, which
    // is added here only when there are some.
    return R"({ "objects": [
        { "id": "Walker", "position": [0, 1, 0], "components": [
            { "type": "CapsuleController", "radius": 0.4, "height": 2 },
            { "type": "WPWalk", "waypoint": )" +
           points + (fields.empty() ? "" : ", " + fields) + R"( } ] },
        { "id": "A", "position": [4, 7, 0] },
        { "id": "B", "position": [4, 1, 4] },
        { "id": "C", "position": [-4, 1, 4] } ] })";
}

// A hangs 6 m above the walker, so its index can only move on if arrival is judged on the level.
// The corners are cut: at 2 m/s for 2.2 s the walker is at x = 3.63, not 4, because it turned for
// B once within reach of A. The unlooped case has 8 s at 4 m/s for a route of about 16 m, so it
// has long been standing at the end.
TEST_F(MotionTest, WPWalkWalksLevelFromPointToPointAndLoops) {
    const struct {
        const char* fields;
        double after; // s of walking
        const char* heading_to;
        float x, z; // m, where the walker is by then
    } cases[] = {
        {.fields = R"("patrolSpeed": 2)", .after = 1.0, .heading_to = "0", .x = 2, .z = 0},
        {.fields = R"("patrolSpeed": 2)", .after = 2.2, .heading_to = "1", .x = 3.63f, .z = 0.83f},
        {.fields = R"("patrolSpeed": 4)", .after = 2.5, .heading_to = "2", .x = 1.15f, .z = 3.68f},
        // After C it starts over at A, and heads back to it.
        {.fields = R"("patrolSpeed": 4)", .after = 5.0, .heading_to = "0", .x = 1.09f, .z = 1.54f},
        // Without the loop it stays at its last point, its index past the end.
        {.fields = R"("patrolSpeed": 4, "loop": false)", .after = 8.0, .heading_to = "3", .x = -3.51f, .z = 3.97f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + " after " + std::to_string(c.after));
        play(walk(c.fields));
        run(c.after);
        EXPECT_EQ(field("Walker", "WPWalk", "currentWaypoint"), c.heading_to);
        EXPECT_NEAR(position("Walker").x, c.x, 0.01);
        EXPECT_NEAR(position("Walker").z, c.z, 0.01);
        EXPECT_NEAR(position("Walker").y, 1, 1e-3) << "a waypoint's height never lifts the walker";
    }
}

TEST_F(MotionTest, WPWalkFacesWhereItWalks) {
    // B lies at equal x and z from the start, so the level direction to it is (0.707, 0.707). In
    // 1.5 s the walker covers only 1.5 m of the 5.7 m and is still heading there, while the damped
    // turn has had time to settle.
    play(walk(R"("patrolSpeed": 1, "dampingLook": 6)", R"(["@B"])"));
    run(1.5);
    const Vec3 forward = at("Walker").transform().forward();
    EXPECT_NEAR(forward.x, std::sqrt(0.5f), 0.02);
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 0.02);
}

// Both sides of a 1 s pause are sampled, at 0.5 s and at 1.05 s; the extra 0.05 s is three frames
// of slack. With no pause, run(0) adds no frame, so the single step after coming within reach must
// already change the index.
TEST_F(MotionTest, WPWalkPausesAtEachPointOrMovesOnTheFrameItArrivesWithNoPause) {
    const struct {
        float pause;        // s
        double arrived_for; // s it has stood within reach of A
        const char* heading_to;
    } cases[] = {
        {.pause = 0, .arrived_for = 0, .heading_to = "1"},
        {.pause = 1, .arrived_for = 0.5, .heading_to = "0"},
        {.pause = 1, .arrived_for = 1.05, .heading_to = "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pause " << c.pause << " after " << c.arrived_for);
        play(walk(R"("patrolSpeed": 2, "pauseDuration": )" + std::to_string(c.pause)));
        // Walked within reach of A; the next frame is the one that finds it there.
        while (std::abs(position("Walker").x - 4) >= WPWalk::k_arrival_distance) t->step();
        // Compared exactly further down: a pausing walker may not creep even slightly towards the
        // point.
        const Vec3 arrived = position("Walker");
        t->step();
        run(c.arrived_for);
        EXPECT_EQ(field("Walker", "WPWalk", "currentWaypoint"), c.heading_to);
        if (*c.heading_to == '0') {
            EXPECT_EQ(position("Walker"), arrived) << "it stands still while it pauses";
        }
    }
}

// Both ways of ending a route are tried with an empty list: neither may look up a waypoint,
// advance the index or report something missing.
TEST_F(MotionTest, WPWalkWithNoWaypointsStaysPut) {
    for (const char* loop : {"true", "false"}) {
        SCOPED_TRACE(loop);
        play(walk(std::string(R"("loop": )") + loop, "[]"));
        run(1.0);
        EXPECT_EQ(position("Walker"), Vec3(0, 1, 0));
        EXPECT_EQ(field("Walker", "WPWalk", "currentWaypoint"), "0");
        EXPECT_TRUE(missing().empty());
    }
}

// The line may come once a step, so the test asks only that there are some and that they all name
// the same field. A lies along +x, so a positive forward.x shows that the walker turned although
// it could not move.
TEST_F(MotionTest, WPWalkWithoutACharacterControllerStopsEachStepAtTheMove) {
    play(R"({ "objects": [ { "id": "Walker", "components": [ { "type": "WPWalk", "waypoint": ["@A"] } ] },
        { "id": "A", "position": [4, 0, 0] } ] })");
    t->step();
    EXPECT_THAT(missing(), ::testing::Each(std::string("missing Walker/WPWalk.character")));
    EXPECT_FALSE(missing().empty());
    EXPECT_GT(at("Walker").transform().forward().x, 0) << "the turn before the move is done";
}

} // namespace
} // namespace fieldops::testing
