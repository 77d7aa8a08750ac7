/*
 * Runs small JSON scenes in a headless world and checks how the flashing and rotating light
 * effects drive a lamp and the glow of a bulb. Each test calls play(), which loads the scene and
 * already runs one frame, then steps on and reads the lamp, the bulb or the trace. Sample times
 * therefore count from the end of that first frame. Where a reference or a component is absent,
 * the trace's "missing" lines show how far the effect got.
 */
#include "ambient/light_effects.hpp"

#include "ambient_test_world.hpp"
#include "host/render/model.hpp"

#include <gmock/gmock.h>

#include <algorithm>

namespace fieldops::testing {
namespace {

using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr Color k_red{.r = 1, .g = 0, .b = 0, .a = 1};
constexpr Color k_black{.r = 0, .g = 0, .b = 0, .a = 1};
constexpr Color k_dim_green{.r = 0, .g = 0.5f, .b = 0, .a = 1};

// A bulb (a Model glowing dim green) carrying `effect`, and a lamp of its own beside it.
std::string bulb_and_lamp(const std::string& effect) {
    // The effect is spliced in right after the Model, so it must be one complete JSON object with
    // no comma behind it.
    return R"({ "objects": [
        { "id": "Bulb", "components": [ { "type": "Model", "emission": [0, 0.5, 0, 1] }, )" +
           effect + R"( ] },
        { "id": "Lamp", "components": [ { "type": "Lamp", "color": [1, 1, 1, 1] } ] } ] })";
}

struct LightTest : AmbientTest {
    Lamp& lamp() const { return get<Lamp>("Lamp"); }
    Model& bulb() const { return get<Model>("Bulb"); }
};

// With speed 1 and length 0.5 a cycle takes 1.5 s: lit until 1, dark until 1.5, lit until 2.5,
// dark until 3. The samples sit mid-phase, so a frame of rounding cannot flip a result.
TEST_F(LightTest, FlashingLightStaysLitForItsSpeedAndDarkForItsLength) {
    play(bulb_and_lamp(R"({ "type": "FlashingLight", "theLight": "@Lamp", "flashingSpeed": 1, "flashLength": 0.5,
        "flashing": true, "lightColor": [1, 0, 0, 1] })"));
    EXPECT_EQ(lamp().color, k_red);
    const struct {
        double at; // s since the first frame, mid-way through a phase
        bool lit;
        Color emission;
    } timeline[] = {
        {.at = 0.5, .lit = true, .emission = k_dim_green}, // lit from the start; the bulb not yet touched
        {.at = 1.25, .lit = false, .emission = k_black},   {.at = 2.0, .lit = true, .emission = k_red},
        {.at = 2.75, .lit = false, .emission = k_black},   {.at = 3.5, .lit = true, .emission = k_red},
    };
    // run() takes a duration, not a moment, so the sample times become gaps: 0.5 s first, then
    // 0.75 s each time.
    double elapsed = 0;
    for (const auto& step : timeline) {
        run(step.at - elapsed);
        elapsed = step.at;
        SCOPED_TRACE(step.at);
        EXPECT_EQ(lamp().enabled(), step.lit);
        EXPECT_EQ(bulb().emission, step.emission);
    }
}

// Only finished phases are measured, so a lamp that stuck would leave `longest` small; the count
// of changes catches that. With phases of at most 0.3 s plus a frame, 20 s holds about 63 changes,
// just above the 60 asked for.
TEST_F(LightTest, AFlickerNeverHoldsTheLampOnOrOffLongerThanItsBound) {
    play(bulb_and_lamp(R"({ "type": "FlashingLight", "theLight": "@Lamp", "flashing": false,
        "flashingSpeed": 5, "flashLength": 5, "lightColor": [1, 0, 0, 1] })"));
    bool lit = lamp().enabled();
    float since = now() - static_cast<float>(k_dt); // the routine began on the first frame
    float longest = 0;
    int changes = 0;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        t->step();
        if (lamp().enabled() == lit) continue;
        EXPECT_EQ(bulb().emission, lamp().enabled() ? k_red : k_black);
        longest = std::max(longest, now() - since);
        since = now();
        lit = lamp().enabled();
        ++changes;
    }
    // The designer's speed and length are not read: changes come at least every 0.3 s, a frame's rounding allowed.
    EXPECT_GT(changes, 60);
    EXPECT_LE(longest, FlashingLight::k_max_flicker_seconds + static_cast<float>(k_dt) + 1e-4f);
}

TEST_F(LightTest, RotatingLightTurnsItsBulbPerFrameNotPerSecond) {
    const std::string scene = R"({ "objects": [
        { "id": "Beacon", "components": [ { "type": "RotatingLight", "speed": 2, "theLight": "@Lamp",
            "theLightBulb": "@Bulb", "lightColor": [1, 0, 0, 1] } ] },
        { "id": "Bulb", "rotation": [0, 10, 0], "components": [ { "type": "Model" } ] },
        { "id": "Lamp", "components": [ { "type": "Lamp" } ] } ] })";
    // The 61 and 31 are frames: one run by play() and 60 or 30 by run(1.0). At 2 degrees a frame
    // the bulb turns from 10 to 132 at the faster rate but only to 72 at the slower.
    const struct {
        double dt;
        float yaw_after_a_second; // degrees, from 10 at the start
    } rates[] = {
        {.dt = 1.0 / 60.0, .yaw_after_a_second = 10 + 2 * 61},
        {.dt = 1.0 / 30.0, .yaw_after_a_second = 10 + 2 * 31},
    };
    for (const auto& rate : rates) {
        SCOPED_TRACE(rate.dt);
        play(scene, {}, rate.dt);
        EXPECT_EQ(get<Lamp>("Lamp").color, k_red);
        EXPECT_EQ(get<Model>("Bulb").emission, k_red);
        run(1.0);
        EXPECT_NEAR(at("Bulb").transform().local_euler_angles().y, rate.yaw_after_a_second, 1e-2);
    }
}

// In the second case the reference does resolve, but to the Bulb, which carries no Lamp; the trace
// then names the absent component instead of the field.
TEST_F(LightTest, AHoleInTheLightsEndsTheEffectAtTheStepThatNeedsIt) {
    const struct {
        std::string effect;
        std::string missing; // every line the trace prints for it
    } cases[] = {
        {.effect = R"({ "type": "FlashingLight", "flashingSpeed": 0.1 })",
         .missing = "missing Bulb/FlashingLight.theLight"},
        {.effect = R"({ "type": "FlashingLight", "theLight": "@Bulb", "flashingSpeed": 0.1 })",
         .missing = "missing Bulb/Lamp"},
        {.effect = R"({ "type": "RotatingLight", "theLight": "@Lamp" })",
         .missing = "missing Bulb/RotatingLight.theLightBulb"},
        {.effect = R"({ "type": "RotatingLight", "theLightBulb": "@Bulb" })",
         .missing = "missing Bulb/RotatingLight.theLight"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        play(bulb_and_lamp(c.effect));
        t->step();
        // Each() also passes on an empty list, so the list must be shown to hold a line as well.
        EXPECT_THAT(missing(), AllOf(Not(IsEmpty()), Each(c.missing)));
    }
}

// The post has no Model to darken. The lamp goes off after 0.5 s, the routine ends at the absent
// Model, and nothing lights the lamp again.
TEST_F(LightTest, AFlashWithoutABulbStillSwitchesTheLampOff) {
    play(R"({ "objects": [
        { "id": "Post", "components": [ { "type": "FlashingLight", "theLight": "@Lamp", "flashingSpeed": 0.5 } ] },
        { "id": "Lamp", "components": [ { "type": "Lamp" } ] } ] })");
    run(1.0);
    EXPECT_FALSE(lamp().enabled());
    EXPECT_THAT(missing(), ElementsAre("missing Post/Model"));
    run(2.0);
    EXPECT_EQ(missing().size(), 1u) << "the routine ended at the hole";
}

} // namespace
} // namespace fieldops::testing
