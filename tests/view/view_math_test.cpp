#include "host/core/math.hpp"
#include "view/camera_control.hpp"

#include <gtest/gtest.h>

namespace fieldops {
namespace {

TEST(ViewSmoothing, OneStepOfTheCriticallyDampedSmoothing) {
    struct Case {
        float current, target, velocity, smooth_time, dt;
        float result, velocity_after;
    };
    for (const Case& c : {
             Case{0, 10, 0, 0.3f, 1.0f / 60, 0.055920f, 6.629387f},
             Case{0, 10, 20, 0.3f, 1.0f / 60, 0.354243f, 22.539914f},
             Case{0, 10, 0, 0.3f, 0.5f, 7.641129f, 12.096774f},
             Case{10, 0, -5, 0.1f, 0.02f, 9.317353f, -55.635993f},
             // A smooth time of 0 counts as 0.0001: all but there in one step.
             Case{5, 2, 0, 0, 0.02f, 2.000080f, -1.587595f},
             // Carried past the target: stops on it, at rest.
             Case{0, 1, 100, 1, 0.1f, 1, 0},
         }) {
        float velocity = c.velocity;
        EXPECT_NEAR(smooth(c.current, c.target, velocity, c.smooth_time, c.dt), c.result, 1e-4f)
            << c.current << " -> " << c.target << " v " << c.velocity;
        EXPECT_NEAR(velocity, c.velocity_after, 1e-3f) << c.current << " -> " << c.target << " v " << c.velocity;
    }
}

TEST(ViewSmoothing, AVectorOvershootIsJudgedAlongItsMotion) {
    // Sideways speed carries y past the target's y, but the step has not passed the target along x: no stop.
    Vec3 velocity{0, 50, 0};
    Vec3 r = smooth(Vec3(0), Vec3(1, 0, 0), velocity, 0.2f, 0.05f);
    EXPECT_NEAR(r.x, 0.090565f, 1e-4f);
    EXPECT_NEAR(r.y, 1.515726f, 1e-4f);
    EXPECT_NEAR(velocity.y, 15.157257f, 1e-3f);

    velocity = Vec3(100, 0, 0);
    r = smooth(Vec3(0), Vec3(1, 0, 0), velocity, 0.2f, 0.05f);
    EXPECT_EQ(r, Vec3(1, 0, 0));
    EXPECT_EQ(velocity, Vec3(0));
}

TEST(ViewEuler, RollsThenPitchesThenYaws) {
    auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-5f; };
    // Positive pitch looks down, positive yaw turns right, positive roll tips up toward left.
    EXPECT_TRUE(near(euler(30, 0, 0) * k_forward, Vec3(0, -0.5f, 0.866025f)));
    EXPECT_TRUE(near(euler(0, 90, 0) * k_forward, Vec3(1, 0, 0)));
    EXPECT_TRUE(near(euler(0, 0, 90) * k_up, Vec3(-1, 0, 0)));
    // Pitch before yaw: the pitched view is carried round by the yaw.
    EXPECT_TRUE(near(euler(30, 90, 0) * k_forward, Vec3(0.866025f, -0.5f, 0)));
    // Roll before yaw: the tipped up axis is carried round too.
    EXPECT_TRUE(near(euler(0, 90, 90) * k_up, Vec3(0, 0, 1)));
}

TEST(ViewClampAngle, KeepsTheSignOfTheRemainderThenClamps) {
    struct Case {
        float angle, min, max, result;
    };
    for (const Case& c : {
             Case{370, -360, 360, 10},
             Case{-370, -360, 360, -10},
             Case{-725, -360, 360, -5},
             Case{720, -360, 360, 0},
             Case{400, -25, 85, 40},
             Case{-390, -25, 85, -25},
             Case{-30, -25, 85, -25},
             Case{100, -25, 85, 85},
             // A reversed range: the minimum below it, the maximum from there up.
             Case{10, 30, 20, 30},
             Case{40, 30, 20, 20},
         }) {
        EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.result)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
    }
}

} // namespace
} // namespace fieldops
