/*
 * Checks how the look of a scene (sky, ambient light, sun and fog) gets from the settings in a
 * scene file to a SceneLook. Bad settings go through the loader, which must refuse the scene and
 * report one problem at the exact line and column. Good settings go through the loader and then
 * SceneLook::from_settings, while the tests for left-out settings call from_settings directly on
 * parsed JSON.
 */
#include "host/render/scene_look.hpp"

#include "host/core/scene_loader.hpp"
#include "support/test_world.hpp"
#include "support/text_position.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace fieldops {
namespace {

using ::testing::HasSubstr;
using testing::position_of;

// No component types are needed, because the scenes built here have an empty object list.
const Registry& registry() { return testing::registry_of<>(); }

std::string settings(const std::string& entries) { return "{\"settings\": {\n" + entries + "\n}, \"objects\": []}"; }

// Gives the text of each problem on its own line, so a failed check on the count shows what the
// loader did complain about.
std::string problems_text(const LoadResult& r) {
    std::string s;
    for (const SourceProblem& p : r.problems) s += p.text + "\n";
    return s;
}

TEST(SceneLook, EachBadLookSettingIsOneProblemAtItsPosition) {
    struct Case {
        std::string entries;
        const char* after; // the problem sits at the first `at` after this
        const char* at;
        const char* message;
    };
    // Where a problem sits depends on what is wrong: a bad element is reported at that element
    // (1.5 in the first case), a list of the wrong length at its opening bracket, and an unknown
    // key at the key rather than its value. Messages are matched as substrings, so an entry may
    // leave out the end of the full text.
    const Case cases[] = {
        {R"("sky": [0.5, 1.5, 0])", "sky", "1.5", "settings: expected from 0 to 1, got 1.5"},
        {R"("sky": [0.5, 0.5])", "sky", "[", "settings: expected a colour [r, g, b], got a list of 2"},
        {R"("sky": "blue")", "sky", "\"blue\"", "settings: expected a colour [r, g, b] or \"texture:name\""},
        {R"("sky": "texture:nothere")", "sky", "\"texture", "settings: no texture named \"nothere\""},
        {R"("ambient": [0, -0.1, 0])", "ambient", "-0.1", "settings: expected from 0 to 1, got -0.1"},
        {R"("ambient": [0, 1e300, 0])", "ambient", "1e300", "settings: number out of range"},
        {R"("ambient": 0.5)", "ambient", "0.5", "settings: expected a colour [r, g, b], got 0.5"},
        {R"("sun": [0, -1, 0])", "sun", "[", "settings sun: expected an object { direction, color, intensity }"},
        {R"("sun": { "direction": [0, 0, 0] })", "direction", "[",
         "settings sun: expected a direction that is not [0, 0, 0]"},
        {R"("sun": { "direction": [0, "down", 0] })", "direction", "\"down\"",
         "settings sun: expected a number, got \"down\""},
        {R"("sun": { "color": [1, 1, 2] })", "color", "2", "settings sun: expected from 0 to 1, got 2"},
        {R"("sun": { "intensity": -1 })", "intensity", "-1", "settings sun: expected from 0 to 100, got -1"},
        {R"("sun": { "intensity": "bright" })", "intensity", "\"bright\"", "settings sun: expected a number"},
        {R"("sun": { "colour": [1, 1, 1] })", "sun", "\"colour\"",
         "settings sun: unknown key \"colour\" (expected direction, color, intensity)"},
        {R"("fog": { "start": 50, "end": 10 })", "end", "10",
         "settings fog: expected an end at or beyond the start (50), got 10"},
        {R"("fog": { "start": -5 })", "start", "-5", "settings fog: expected from 0 to 1000000, got -5"},
        {R"("fog": { "color": [0.5, 0.5, 0.5, 1] })", "color", "[", "settings fog: expected a colour [r, g, b]"},
        {R"("fog": { "near": 5 })", "fog", "\"near\"",
         "settings fog: unknown key \"near\" (expected color, start, end)"},
        {R"("fog": true)", "fog", "true", "settings fog: expected an object { color, start, end }, got true"},
        {R"("navmesh": { "agentRadius": 0.1 })", "agentRadius", "0.1",
         "settings: navmesh cellSize 0.200 is larger than its agentRadius 0.100"},
    };
    for (const Case& c : cases) {
        const std::string text = settings(c.entries);
        SCOPED_TRACE(text);
        // A new world for each case keeps one refused scene from affecting the next.
        testing::TestWorld w(registry());
        const LoadResult r = w.load_text(text);
        // One bad setting is enough for the load to return no scene at all.
        EXPECT_EQ(r.scene, nullptr);
        // This must be an ASSERT because the lines below index the first problem; when it fails,
        // the remaining cases are not run.
        ASSERT_EQ(r.problems.size(), 1u) << problems_text(r);
        const auto [line, column] = position_of(text, c.after, c.at);
        EXPECT_EQ(r.problems[0].line, line) << r.problems[0].text;
        EXPECT_EQ(r.problems[0].column, column) << r.problems[0].text;
        EXPECT_THAT(r.problems[0].text, HasSubstr(c.message));
    }
}

TEST(SceneLook, TheLoaderTakesGoodSettingsAndTheLookReadsThem) {
    testing::TestWorld w(registry());
    const LoadResult r = w.load_text(settings(R"("gravity": [0, -9.81, 0], "sky": [0.1, 0.2, 0.3],
        "ambient": [0.4, 0.5, 0.6], "sun": { "direction": [0, -2, 0], "color": [1, 0.5, 0], "intensity": 3 },
        "fog": { "color": [0.9, 0.9, 0.9], "start": 0, "end": 0 })"));
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    w.step();
    const SceneLook look = SceneLook::from_settings(w.world.scene()->settings());
    EXPECT_EQ(look.sky, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(look.ambient, Vec3(0.4f, 0.5f, 0.6f));
    // The file gives [0, -2, 0], whose length is 2, so dividing by it leaves [0, -1, 0].
    EXPECT_EQ(look.sun.direction, Vec3(0, -1, 0)) << "made unit length";
    EXPECT_EQ(look.sun.color, Vec3(1, 0.5f, 0));
    EXPECT_EQ(look.sun.intensity, 3.0f);
    // Having a fog entry is what turns fog on, even with both distances at 0, the lowest value the
    // loader accepts.
    EXPECT_TRUE(look.fog.on);
    EXPECT_EQ(look.fog.start, 0.0f);
    EXPECT_EQ(look.fog.end, 0.0f) << "a fog that starts where it ends is a wall, not a problem";
}

TEST(SceneLook, WhatTheSettingsLeaveOutIsADaylightSceneWithoutFog) {
    const SceneLook plain = SceneLook::from_settings(Json::object());
    const SceneLook defaults;
    EXPECT_EQ(plain.sky, defaults.sky);
    EXPECT_FALSE(plain.fog.on);
    // These checks fix signs and order rather than exact numbers, so the defaults can be tuned as
    // long as the sun shines downwards and the sky has more blue than red.
    EXPECT_GT(plain.sun.intensity, 0.0f);
    EXPECT_LT(plain.sun.direction.y, 0.0f) << "the sun shines down";
    EXPECT_GT(plain.sky.b, plain.sky.r) << "a blue sky";

    // One end of the fog alone moves the other out of its way; a sky picture keeps the clear colour.
    const SceneLook far_fog =
        SceneLook::from_settings(Json::parse(R"({"fog": {"start": 500}, "sky": "texture:dusk"})"));
    EXPECT_EQ(far_fog.fog.start, 500.0f);
    // The end was not given, so it must be 500 or more whatever its default is, which keeps start
    // from passing end.
    EXPECT_GE(far_fog.fog.end, 500.0f);
    EXPECT_EQ(far_fog.sky_texture, "dusk");
    EXPECT_EQ(far_fog.sky, defaults.sky);
    // The reverse case: the given end of 2 is kept, and the start that was left out must come down
    // to 2 or less.
    const SceneLook near_fog = SceneLook::from_settings(Json::parse(R"({"fog": {"end": 2}})"));
    EXPECT_LE(near_fog.fog.start, 2.0f);
    EXPECT_EQ(near_fog.fog.end, 2.0f);
}

} // namespace
} // namespace fieldops
