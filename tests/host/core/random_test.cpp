/*
 * Pins the generator's exact sequence, then checks the bounds and the spread of its draws. Each
 * test builds its own Random from a fixed seed, so a failure repeats on every run. Float ranges
 * may return both ends, while int ranges leave out the upper one.
 */
#include "host/core/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace fieldops {
namespace {

TEST(Random, SequenceIsPinnedBySeedAlone) {
    // Recorded demos and seeded test runs replay these exact numbers; changing them breaks every one.
    Random r(1);
    const std::uint32_t expected[] = {0x650941BAu, 0x54D30301u, 0x25D2F321u, 0x3FABDCA9u, 0x2AB8E0A6u};
    for (std::uint32_t e : expected) EXPECT_EQ(r.next_u32(), e);

    // A default-made generator starts like seed 1.
    Random defaulted;
    EXPECT_EQ(defaulted.next_u32(), 0x650941BAu);
}

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
    Random a(42), b(42), c(43);
    std::vector<float> first;
    bool differs_from_other_seed = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.value();
        first.push_back(x);
        EXPECT_EQ(x, b.value());
        // |= does not short-circuit, so c is drawn on every pass and stays in step with a and b.
        differs_from_other_seed |= x != c.value();
    }
    EXPECT_TRUE(differs_from_other_seed);

    a.seed(42);
    for (float x : first) EXPECT_EQ(a.value(), x);
}

// A generator whose state stuck at zero would give only zeros; eight draws ORed together show that
// it moves.
TEST(Random, ZeroSeedWorks) {
    Random r(0);
    std::uint32_t all = 0;
    for (int i = 0; i < 8; ++i) all |= r.next_u32();
    EXPECT_NE(all, 0u);
}

TEST(Random, FloatDrawsStayWithinInclusiveBounds) {
    Random r(7);
    struct Case {
        float min, max;
    };
    // {4, -4} has its bounds reversed, hence lo and hi below. The width of {-3e38, 3e38} is 6e38,
    // more than a float holds.
    const Case cases[] = {{0, 1}, {-3, 2}, {0.1f, 0.7f}, {5, 5}, {4, -4}, {-3e38f, 3e38f}, {1e-7f, 2e-7f}};
    for (const Case& c : cases) {
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        for (int i = 0; i < 20000; ++i) {
            const float x = r.range(c.min, c.max);
            ASSERT_TRUE(x >= lo && x <= hi) << x << " outside " << c.min << ".." << c.max;
        }
    }
    for (int i = 0; i < 20000; ++i) {
        const float v = r.value();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
}

TEST(Random, IntDrawsExcludeMax) {
    Random r(9);
    struct Case {
        int min, max;
    };
    // INT_MIN to INT_MAX is 2^32 - 1 wide, which does not fit an int. {0, 1} can only give 0.
    const Case cases[] = {{0, 1}, {0, 3}, {-5, 5}, {INT_MIN, INT_MAX}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 2}};
    for (const Case& c : cases) {
        for (int i = 0; i < 20000; ++i) {
            const int x = r.range(c.min, c.max);
            ASSERT_TRUE(x >= c.min && x < c.max) << x << " outside [" << c.min << ", " << c.max << ")";
        }
    }
    // An empty or reversed int range gives back min.
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(4, -10), 4);
    EXPECT_EQ(r.range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(Random, DrawsAreRoughlyUniform) {
    // Fixed seed, so not flaky; the margin is still several standard deviations wide.
    constexpr int k_draws = 100000;
    Random r(2024);

    std::array<int, 10> ints{};
    for (int i = 0; i < k_draws; ++i) ++ints[std::size_t(r.range(0, 10))];
    // Each bucket expects 10000 with a standard deviation of about 95, so 600 is over six of them.
    for (int count : ints) EXPECT_NEAR(count, k_draws / 10, 600);

    std::array<int, 10> floats{};
    double sum = 0;
    for (int i = 0; i < k_draws; ++i) {
        const float v = r.range(-1.0f, 1.0f);
        sum += v;
        // Maps -1..1 onto buckets 0..9. A draw of exactly 1 would give (1 + 1) * 5 = 10, so it is
        // folded into the last one.
        ++floats[std::min<std::size_t>(9, std::size_t((v + 1) * 5))];
    }
    for (int count : floats) EXPECT_NEAR(count, k_draws / 10, 600);
    EXPECT_NEAR(sum / k_draws, 0.0, 0.01);
}

TEST(Random, InsideUnitSphereFillsTheBallEvenly) {
    constexpr int k_draws = 50000;
    Random r(5);
    Vec3 sum(0);
    int inner = 0, positive_x = 0;
    for (int i = 0; i < k_draws; ++i) {
        const Vec3 p = r.inside_unit_sphere();
        ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
        sum += p;
        inner += glm::length(p) <= 0.5f;
        positive_x += p.x > 0;
    }
    // A ball of half the radius holds an eighth of the volume; a surface-only or radius-uniform
    // draw would put far more or far fewer there.
    EXPECT_NEAR(double(inner) / k_draws, 0.125, 0.01);
    // Half the points on each side of x = 0, and a mean near the centre, rule out a ball that is
    // filled but lopsided.
    EXPECT_NEAR(double(positive_x) / k_draws, 0.5, 0.01);
    EXPECT_LT(glm::length(sum / float(k_draws)), 0.02f);
}

} // namespace
} // namespace fieldops
