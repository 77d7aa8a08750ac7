/*
 * Calls an int32 operation through World::call with float arguments, on a component whose world
 * has been stepped once. A number int32 cannot hold makes the call return false and leaves the
 * field alone; other fractions are cut toward zero.
 */
#include "support/hooked_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace fieldops {
namespace {

using testing::Hooked;

// Arguments that data hands to operations.
class OperationArguments : public testing::HookedWorld {};

TEST_F(OperationArguments, NumbersAnIntegerOperationCannotHoldAreRefused) {
    auto& w = make();
    SceneObject& o = w.world.begin_scene("ops").create_object("O");
    Hooked& h = add(o);
    w.step();
    const OpInfo& set_count = *h.class_desc().op("SetCount");
    const float inf = std::numeric_limits<float>::infinity();
    const float refused[] = {3e9f, -3e9f, inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    for (const float v : refused) {
        SCOPED_TRACE(v);
        h.count = 7;
        EXPECT_FALSE(w.world.call(h, set_count, Arg{v}));
        EXPECT_EQ(h.count, 7);
    }
    // Both ends of int32 are kept: floats just below 2^31 lie 128 apart, so 2147483520 is the last
    // one that fits.
    const struct {
        float in;
        std::int32_t out;
    } kept[] = {{2.75f, 2}, {-2.75f, -2}, {2147483520.0f, 2147483520}, {-2147483648.0f, -2147483647 - 1}};
    for (const auto& c : kept) {
        EXPECT_TRUE(w.world.call(h, set_count, Arg{c.in})) << c.in;
        EXPECT_EQ(h.count, c.out) << c.in;
    }
}

} // namespace
} // namespace fieldops
