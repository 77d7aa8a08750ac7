#include "host/core/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fieldops {
namespace {

void expect_vec_near(Vec3 actual, Vec3 expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// q and -q are the same rotation.
void expect_same_rotation(Quat a, Quat b, float tol = 1e-5f) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, tol); }

// Circular distance in degrees, so 359.9999 matches 0.
float angle_gap(float a, float b) { return std::abs(delta_angle(a, b)); }

TEST(Euler, AxesFollowTheGameConventions) {
    struct Case {
        Vec3 angles;
        Vec3 input;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, k_forward, k_right}, // yaw turns forward toward right
        {{0, -90, 0}, k_forward, -k_right},
        {{90, 0, 0}, k_forward, -k_up}, // pitch turns forward down
        {{90, 0, 0}, k_up, k_forward},
        {{0, 0, 90}, k_up, -k_right}, // roll turns up toward left
        {{0, 0, 90}, k_forward, k_forward},
        {{30, 0, 0}, k_forward, {0, -0.5f, std::sqrt(3.0f) / 2}},
        // Order: roll, then pitch, then yaw. Each of these lands elsewhere in any other order.
        {{90, 90, 0}, k_forward, -k_up},   // pitched down; yaw cannot move it
        {{90, 0, 90}, k_right, k_forward}, // rolled to up, then pitched to forward
        {{0, 90, 90}, k_right, k_up},      // rolled to up; yaw cannot move it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler(" << c.angles.x << "," << c.angles.y << "," << c.angles.z << ")");
        expect_vec_near(euler(c.angles) * c.input, c.expected);
        expect_vec_near(euler(c.angles.x, c.angles.y, c.angles.z) * c.input, c.expected);
    }
}

TEST(EulerAngles, RoundTripsAwayFromGimbalLock) {
    const Vec3 cases[] = {
        {0, 0, 0},      {10, 20, 30},   {-30, 45, 0}, {45, -135, 170}, {89, 10, 20},      {-89, 300, 5},
        {0, 359.5f, 0}, {60, 180, -60}, {0, 0, 180},  {-45, 270, 90},  {12.5f, 0, 0.25f},
    };
    for (const Vec3& a : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << a.x << "," << a.y << "," << a.z);
        const Vec3 back = euler_angles(euler(a));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
            EXPECT_LT(angle_gap(back[i], a[i]), 1e-3f) << "axis " << i << " gave " << back[i];
        }
        expect_same_rotation(euler(back), euler(a));
    }
}

TEST(EulerAngles, FoldsOutOfRangeInputsIntoPitchWithin90) {
    // Pitch 120 is the same rotation as pitch 60 facing the other way, upside down.
    const Vec3 back = euler_angles(euler(120, 0, 0));
    EXPECT_LT(angle_gap(back.x, 60), 1e-3f);
    EXPECT_LT(angle_gap(back.y, 180), 1e-3f);
    EXPECT_LT(angle_gap(back.z, 180), 1e-3f);
    EXPECT_NEAR(euler_angles(euler(-30, 0, 0)).x, 330.0f, 1e-3f);
}

TEST(EulerAngles, GimbalLockPutsEverythingInYaw) {
    struct Case {
        Vec3 angles;
        Vec3 expected;
    };
    // Looking straight down, roll turns the view like negative yaw; looking up, like positive yaw.
    const Case cases[] = {
        {{90, 30, 0}, {90, 30, 0}}, {{90, 30, 20}, {90, 10, 0}},  {{-90, 30, 20}, {270, 50, 0}},
        {{-90, 0, 0}, {270, 0, 0}}, {{90, 200, 0}, {90, 200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << c.angles.x << "," << c.angles.y << "," << c.angles.z);
        const Vec3 back = euler_angles(euler(c.angles));
        for (int i = 0; i < 3; ++i) EXPECT_LT(angle_gap(back[i], c.expected[i]), 1e-3f) << "axis " << i;
        EXPECT_EQ(back.z, 0.0f);
        expect_same_rotation(euler(back), euler(c.angles));
    }
}

TEST(EulerAngles, AcceptsUnnormalizedAndNegatedQuaternions) {
    const Quat q = euler(20, 40, 60);
    expect_vec_near(euler_angles(-q), euler_angles(q), 1e-3f);
    expect_vec_near(euler_angles(q * 3.0f), euler_angles(q), 1e-3f);
}

TEST(SlerpClamped, InterpolatesAndClampsT) {
    const Quat a = euler(0, 0, 0);
    const Quat b = euler(0, 90, 0);
    expect_same_rotation(slerp_clamped(a, b, 0.5f), euler(0, 45, 0));
    expect_same_rotation(slerp_clamped(a, b, 0.25f), euler(0, 22.5f, 0));
    expect_same_rotation(slerp_clamped(a, b, -1.0f), a);
    expect_same_rotation(slerp_clamped(a, b, 2.0f), b);
}

TEST(SlerpClamped, TakesTheShorterWay) {
    // From yaw 10 to yaw 350 the short way passes 0, not 180.
    expect_same_rotation(slerp_clamped(euler(0, 10, 0), euler(0, 350, 0), 0.5f), euler(0, 0, 0));
    // The same end rotation written with the opposite sign must not change the path.
    const Quat a = euler(0, 0, 0);
    const Quat b = euler(0, 90, 0);
    expect_same_rotation(slerp_clamped(a, -b, 0.5f), euler(0, 45, 0));
}

TEST(SlerpClamped, NearlyEqualRotationsStayFinite) {
    const Quat a = euler(10, 20, 30);
    const Quat b = euler(10, 20, 30.001f);
    const Quat r = slerp_clamped(a, b, 0.5f);
    EXPECT_TRUE(std::isfinite(r.w) && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
    EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f);
    expect_same_rotation(r, a);
    expect_same_rotation(slerp_clamped(a, a, 0.3f), a);
}

TEST(Ease, ClampsItsParameter) {
    struct Case {
        float t, clamped, eased; // eased = ease_toward(2, 6, t)
    };
    const Case cases[] = {
        {-1, 0, 2}, {0, 0, 2}, {0.25f, 0.25f, 3}, {1, 1, 6}, {5, 1, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clamp01(c.t), c.clamped) << c.t;
        EXPECT_FLOAT_EQ(ease_toward(2.0f, 6.0f, c.t), c.eased) << c.t;
    }
    expect_vec_near(ease_toward(Vec3(0, 2, -4), Vec3(4, 2, 0), 0.5f), Vec3(2, 2, -2));
    expect_vec_near(ease_toward(Vec3(0), Vec3(1, 2, 3), 7.0f), Vec3(1, 2, 3));
}

TEST(Smooth, OneStepMatchesTheDampedFormula) {
    // Worked by hand: omega = 2, x = 0.2, e = 1 / 1.22108.
    float velocity = 0;
    const float result = smooth(0.0f, 1.0f, velocity, 1.0f, 0.1f);
    EXPECT_NEAR(result, 1 - 1.2 / 1.22108, 1e-6);
    EXPECT_NEAR(velocity, 0.4 / 1.22108, 1e-6);
}

TEST(Smooth, ConvergesWithoutOvershoot) {
    for (float start : {-5.0f, 0.0f, 12.0f}) {
        float current = start;
        float velocity = 0;
        const float target = 3.0f;
        float previous_gap = std::abs(target - current);
        for (int i = 0; i < 300; ++i) {
            current = smooth(current, target, velocity, 0.3f, 0.02f);
            const float gap = std::abs(target - current);
            ASSERT_LE(gap, previous_gap) << "start " << start << " step " << i;
            ASSERT_EQ(start < target ? current <= target : current >= target, true) << "step " << i;
            previous_gap = gap;
        }
        EXPECT_NEAR(current, target, 1e-3f) << "start " << start;
    }
}

TEST(Smooth, OvershootLandsOnTargetAndStops) {
    float velocity = 100; // far too fast toward the target
    EXPECT_EQ(smooth(0.0f, 1.0f, velocity, 0.5f, 0.1f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);

    velocity = -100;
    EXPECT_EQ(smooth(0.0f, -1.0f, velocity, 0.5f, 0.1f), -1.0f);
    EXPECT_EQ(velocity, 0.0f);

    Vec3 v(100, 0, 0);
    EXPECT_EQ(smooth(Vec3(0), Vec3(1, 0, 0), v, 0.5f, 0.1f), Vec3(1, 0, 0));
    EXPECT_EQ(v, Vec3(0));
}

TEST(Smooth, ZeroTimeStepChangesNothing) {
    // Far apart on purpose: going by way of the target would round current away.
    float velocity = 7;
    EXPECT_EQ(smooth(0.1f, 1e8f, velocity, 0.3f, 0.0f), 0.1f);
    EXPECT_EQ(velocity, 7.0f);

    Vec3 v(1, 2, 3);
    EXPECT_EQ(smooth(Vec3(0.1f, 0.3f, -2), Vec3(1e8f), v, 0.3f, 0.0f), Vec3(0.1f, 0.3f, -2));
    EXPECT_EQ(v, Vec3(1, 2, 3));
}

TEST(Smooth, AtTargetAVelocityStillCarriesItAway) {
    // Nothing lies beyond the target when starting on it, so this is not an overshoot.
    for (float v0 : {-4.0f, 4.0f}) {
        float velocity = v0;
        const float r = smooth(2.0f, 2.0f, velocity, 0.5f, 0.1f);
        EXPECT_EQ(r > 2.0f, v0 > 0) << v0;
        EXPECT_NE(r, 2.0f);
        EXPECT_NE(velocity, 0.0f);
    }
}

TEST(Smooth, TinySmoothTimeIsRaisedNotDividedByZero) {
    float velocity = 0;
    const float r = smooth(0.0f, 1.0f, velocity, 0.0f, 0.02f);
    EXPECT_TRUE(std::isfinite(r) && std::isfinite(velocity));
    EXPECT_NEAR(r, 1.0f, 1e-3f);
    EXPECT_LE(r, 1.0f);
}

TEST(Smooth, VectorStepsPerComponentAndJudgesOvershootAsAWhole) {
    // No overshoot anywhere: each component moves exactly as the scalar step would.
    Vec3 v(0.5f, -1, 0);
    float vx = v.x, vy = v.y, vz = v.z;
    const Vec3 r = smooth(Vec3(0, 4, -2), Vec3(3, 1, 5), v, 0.4f, 0.05f);
    EXPECT_FLOAT_EQ(r.x, smooth(0.0f, 3.0f, vx, 0.4f, 0.05f));
    EXPECT_FLOAT_EQ(r.y, smooth(4.0f, 1.0f, vy, 0.4f, 0.05f));
    EXPECT_FLOAT_EQ(r.z, smooth(-2.0f, 5.0f, vz, 0.4f, 0.05f));
    EXPECT_FLOAT_EQ(v.x, vx);
    EXPECT_FLOAT_EQ(v.y, vy);
    EXPECT_FLOAT_EQ(v.z, vz);

    // y alone passes its target, but the motion as a whole has not: y is left past it.
    Vec3 w(0, 10, 0);
    const Vec3 s = smooth(Vec3(0), Vec3(10, 0.01f, 0), w, 1.0f, 0.1f);
    EXPECT_GT(s.y, 0.01f);
    EXPECT_LT(s.x, 10.0f);
    EXPECT_NE(w, Vec3(0));
}

TEST(MoveToward, StepsAtMostMaxDeltaAndNeverPasses) {
    struct Case {
        float current, target, max_delta, expected;
    };
    const Case cases[] = {
        {0, 10, 3, 3}, {0, -10, 3, -3}, {9, 10, 3, 10},  {-9, -10, 3, -10},
        {5, 5, 1, 5},  {0, 10, 0, 0},   {0, 10, -2, -2}, // a negative step backs away
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(move_toward(c.current, c.target, c.max_delta), c.expected)
            << c.current << " -> " << c.target << " by " << c.max_delta;
}

TEST(DeltaAngle, ShortestSignedTurn) {
    struct Case {
        float a, b, expected;
    };
    const Case cases[] = {
        {0, 90, 90},    {90, 0, -90},    {350, 10, 20}, {10, 350, -20},        {0, 180, 180},
        {180, 0, 180},  {0, -180, 180},  {0, 540, 180}, {0, 720, 0},           {-1000, 1000, -160},
        {0, 181, -179}, {0, -179, -179}, {720, 45, 45}, {0, -0.001f, -0.001f},
    };
    for (const Case& c : cases) {
        const float d = delta_angle(c.a, c.b);
        EXPECT_NEAR(d, c.expected, 1e-3f) << c.a << " -> " << c.b;
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

} // namespace
} // namespace fieldops
