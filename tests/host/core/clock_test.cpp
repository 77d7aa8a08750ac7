/*
 * Checks how real steps become frame time, game time and a number of fixed physics steps. Some
 * tests go through a world, where StepCounter notes how many physics steps ran in each frame. The
 * long-run tests drive a bare Clock instead, calling tick and then take_physics_steps. In both,
 * the first tick takes no time, so N frames cover N - 1 steps of time.
 */
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace fieldops {
namespace {

// Counts the physics steps between its frame hooks: the steps each frame ran.
class StepCounter final : public Component {
public:
    // Indexed by frame number, starting with frame 0.
    std::vector<int> steps_per_frame;

    static void describe(ClassInfo<StepCounter>&) {}

private:
    void physics_step() override { ++pending_; }
    // Closes the frame's count. This relies on the physics steps running before update; in the
    // other order they would be booked to the next frame.
    void update() override {
        steps_per_frame.push_back(pending_);
        pending_ = 0;
    }
    int pending_ = 0;
};

const Registry& registry() { return testing::registry_of<StepCounter>("StepCounter"); }

struct Rig {
    explicit Rig(double dt, float scale = 1.0f)
        : t(registry(), {"hooks_empty"}, testing::fixtures_dir(), dt),
          counter(&t.world.add_component<StepCounter>(t.world.begin_scene("clock").create_object("Counter"))) {
        // Set before the first step, so the whole run uses this scale.
        t.world.set_time_scale(scale);
    }
    testing::TestWorld t;
    StepCounter* counter;
};

TEST(Clock, FrameZeroTakesNoTimeAndGameTimeCountsFromTheSecondFrame) {
    Rig rig(0.05);
    const Clock& clock = rig.t.world.clock();
    rig.t.step();
    EXPECT_EQ(clock.frame(), 0u);
    EXPECT_TRUE(clock.first_frame());
    EXPECT_EQ(clock.frame_time(), 0.0f);
    EXPECT_EQ(clock.game_time(), 0.0);
    EXPECT_EQ(clock.real_time(), 0.0);

    rig.t.step();
    EXPECT_EQ(clock.frame(), 1u);
    EXPECT_FALSE(clock.first_frame());
    EXPECT_FLOAT_EQ(clock.frame_time(), 0.05f);
    EXPECT_FLOAT_EQ(clock.now(), 0.05f);
    // Frames 1 to 9 take time, so the clocks stand at 9 * 0.05 = 0.45 s.
    rig.t.step(8);
    EXPECT_EQ(clock.frame(), 9u);
    EXPECT_NEAR(clock.game_time(), 0.45, 1e-6);
    EXPECT_NEAR(clock.real_time(), 0.45, 1e-9);
}

TEST(Clock, FrameTimeIsTheRealStepCappedAtAThirdOfASecondTimesTheScale) {
    // The cap comes before the scale: a 1 s stall at scale 2 gives 1/3 * 2 = 2/3 s, while the
    // unscaled time stays at 1/3 s. An infinite scale is held to 100, so 0.05 s becomes 5 s.
    const struct {
        double real_dt;
        float scale;
        float frame_time;
        float unscaled;
    } cases[] = {
        {0.05, 1.0f, 0.05f, 0.05f},
        {0.05, 0.5f, 0.025f, 0.05f},
        {0.1, 2.0f, 0.2f, 0.1f},
        {1.0, 1.0f, 1.0f / 3.0f, 1.0f / 3.0f}, // a stall counts as a third of a second
        {1.0, 0.5f, 1.0f / 6.0f, 1.0f / 3.0f},
        {1.0, 2.0f, 2.0f / 3.0f, 1.0f / 3.0f},
        {0.05, 0.0f, 0.0f, 0.05f},
        {0.05, -1.0f, 0.0f, 0.05f}, // a negative scale is a stop
        {-0.5, 1.0f, 0.0f, 0.0f},
        {std::nan(""), 1.0f, 0.0f, 0.0f},                            // a step that is not a number counts 0
        {0.05, std::nanf(""), 0.05f, 0.05f},                         // a scale that is not a number is ignored
        {0.05, std::numeric_limits<float>::infinity(), 5.0f, 0.05f}, // at most a hundredfold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.real_dt) + " scale " + std::to_string(c.scale));
        Rig rig(c.real_dt, c.scale);
        // Frame 0 takes no time, so after two steps now() equals a single frame time.
        rig.t.step(2);
        const Clock& clock = rig.t.world.clock();
        EXPECT_FLOAT_EQ(clock.frame_time(), c.frame_time);
        EXPECT_FLOAT_EQ(clock.unscaled_frame_time(), c.unscaled);
        EXPECT_FLOAT_EQ(clock.now(), c.frame_time);
    }
}

TEST(Clock, PhysicsStepsComeFromTheScaledTimeInWholeFixedSteps) {
    // A physics step is 0.02 s of scaled time. A 0.05 s frame holds two and a half, and the rest
    // carries over, hence 2, 3, 2, 3. At half scale a 0.04 s frame holds exactly one.
    const struct {
        double dt;
        float scale;
        std::vector<int> steps; // per frame, from frame 0
    } cases[] = {
        {0.05, 1.0f, {0, 2, 3, 2, 3, 2, 3}}, {0.02, 1.0f, {0, 1, 1, 1, 1, 1}}, {0.01, 1.0f, {0, 0, 1, 0, 1, 0, 1}},
        {0.04, 0.5f, {0, 1, 1, 1, 1}},       {0.05, 0.0f, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + " scale " + std::to_string(c.scale));
        Rig rig(c.dt, c.scale);
        rig.t.step(static_cast<int>(c.steps.size()));
        EXPECT_EQ(rig.counter->steps_per_frame, c.steps);
    }
}

TEST(Clock, PhysicsStepsDoNotDriftOverLongRuns) {
    // The extra frame in each row is the untimed first one: 61 frames at 1/60 s are 60 timed ones,
    // so 1 s and 50 steps.
    const struct {
        double dt;
        int frames;
        int steps;
    } cases[] = {
        {1.0 / 60.0, 61, 50},     {1.0 / 60.0, 601, 500}, {1.0 / 30.0, 301, 500},
        {1.0 / 144.0, 1441, 500}, {1.0, 4, 50}, // three stalls: three thirds of a second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + " frames " + std::to_string(c.frames));
        Rig rig(c.dt);
        rig.t.step(c.frames);
        const std::vector<int>& s = rig.counter->steps_per_frame;
        EXPECT_EQ(std::accumulate(s.begin(), s.end(), 0), c.steps);
    }
}

TEST(Clock, TwoHoursOfFixedStepsAreExactlyTheirPhysicsStepsAndGameTime) {
    constexpr double two_hours = 7200.0; // s
    const struct {
        double dt;
        int fewest, most; // physics steps in one frame
    } cases[] = {{0.02, 1, 1}, {0.01, 0, 1}, {1.0 / 60.0, 0, 1}, {1.0 / 30.0, 1, 2}, {0.05, 2, 3}, {1.0 / 144.0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt));
        // Rounded because 1/60 and its like are not exact in binary; plain truncation could lose a
        // frame.
        const auto frames = static_cast<std::uint64_t>(std::llround(two_hours / c.dt));
        Clock clock;
        clock.tick(c.dt); // the first frame takes no time
        std::uint64_t steps = 0;
        // Starts at the largest count expected, so it can only fall. If all counts were higher,
        // the check on most would fail.
        int fewest = c.most, most = 0;
        for (std::uint64_t f = 0; f < frames; ++f) {
            clock.tick(c.dt);
            const int now = clock.take_physics_steps();
            steps += static_cast<std::uint64_t>(now);
            fewest = std::min(fewest, now);
            most = std::max(most, now);
        }
        // 7200 s / 0.02 s, the same for all frame rates.
        EXPECT_EQ(steps, 360000u);
        EXPECT_EQ(fewest, c.fewest);
        EXPECT_EQ(most, c.most);
        // At 1/144 s this is over a million ticks, enough for the rounding errors of a plain
        // running sum to show at this tolerance.
        EXPECT_NEAR(clock.game_time(), two_hours, 1e-9);
        EXPECT_NEAR(clock.real_time(), two_hours, 1e-9);
    }
}

TEST(Clock, PausesAndSlowMotionKeepGameTimeAndStepsExact) {
    Clock clock;
    clock.tick(0.02);
    int steps = 0;
    // Changes the scale without resetting the clock, so any remainder lost or gained at a change
    // would show in the totals.
    auto run = [&](float scale, int frames) {
        clock.set_time_scale(scale);
        for (int f = 0; f < frames; ++f) {
            clock.tick(0.02);
            steps += clock.take_physics_steps();
        }
    };
    run(1.0f, 50'000);  // 1000 s
    run(0.0f, 1'000);   // paused
    run(0.5f, 100'000); // 1000 s in slow motion
    run(1.0f, 50'000);  // 1000 s
    // 50,000 steps from each 1000 s stretch of game time and none from the pause.
    EXPECT_EQ(steps, 150'000);
    EXPECT_NEAR(clock.game_time(), 3000.0, 1e-9);
}

TEST(Clock, TimeSinceLoadRestartsWithEachSceneAndGameTimeGoesOn) {
    Rig rig(0.05);
    World& world = rig.t.world;
    rig.t.step(5);
    // Five frames, four of them timed: 0.2 s.
    const double before = world.clock().game_time();
    ASSERT_TRUE(world.load_scene("hooks_empty"));
    // The new scene is in place after this step, which also adds 0.05 s to the game time.
    rig.t.step();
    ASSERT_EQ(world.scene()->name(), "hooks_empty");
    const float at_load = world.clock().time_since_load();
    // Allows anything up to one frame, so the checks below measure from this value.
    EXPECT_LE(at_load, 0.05f + 1e-6f);
    EXPECT_GT(world.clock().game_time(), before);

    rig.t.step(4);
    EXPECT_NEAR(world.clock().time_since_load(), at_load + 0.2f, 1e-5f);
    world.set_time_scale(0.5f);
    rig.t.step(2);
    // Two frames at half scale add 0.05 s to the 0.2 s before them, so time since load follows
    // scaled time.
    EXPECT_NEAR(world.clock().time_since_load(), at_load + 0.25f, 1e-5f);
    EXPECT_NEAR(world.clock().game_time(), 0.2 + 0.05 + 0.2 + 0.05, 1e-5);
}

} // namespace
} // namespace fieldops
