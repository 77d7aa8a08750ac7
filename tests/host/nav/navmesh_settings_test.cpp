/*
 * Feeds navmesh settings blocks through a scene load and compares the outcome: for a bad block one
 * problem with its line, column and message, for a good one the values read back. scene_with()
 * wraps a block into a minimal scene, and position_of() works out the expected place from that
 * same text. Limits are tested on single values and on pairs that must fit each other, including
 * pairs where one side is a default.
 */
#include "host/core/navmesh_settings.hpp"
#include "host/core/scene.hpp"

#include "nav_test_world.hpp"
#include "support/text_position.hpp"

#include <gmock/gmock.h>

#include <string>
#include <utility>

namespace fieldops::testing {
namespace {

using ::testing::HasSubstr;

std::string scene_with(const std::string& navmesh) {
    return "{ \"settings\": {\n  \"navmesh\": " + navmesh + "\n}, \"objects\": [] }";
}

TEST(NavMeshSettings, EachBadValueOrPairIsOneProblemAtItsPosition) {
    struct Case {
        const char* navmesh;
        const char* after; // the problem sits at the first `at` after this
        const char* at;
        const char* message;
    };
    // Defaults take part in the pair rules. With only agentHeight 0.3 written, the default
    // agentClimb 0.4 is higher, and the problem sits on the height because the climb has no place
    // in the text. Likewise agentRadius 0.1 falls below the default cellSize 0.2. The 1e300 case
    // fits a double but not a float, which ends near 3.4e38.
    const Case cases[] = {
        {R"({ "agentRadius": 0 })", "agentRadius", "0", "expected above 0 up to 100, got 0"},
        {R"({ "agentHeight": -1.8 })", "agentHeight", "-1.8", "expected above 0 up to 100, got -1.8"},
        {R"({ "agentHeight": "tall" })", "agentHeight", "\"tall\"", "expected a number, got \"tall\""},
        {R"({ "agentClimb": 1e300 })", "agentClimb", "1e300", "number out of range"},
        {R"({ "agentMaxSlope": 90 })", "agentMaxSlope", "90", "expected from 0 to 89, got 90"},
        {R"({ "cellSize": 0.001 })", "cellSize", "0.001", "expected from 0.010 to 10, got 0.001"},
        {R"({ "radius": 0.4 })", "\"radius\"", "0.4", "navmesh has no setting \"radius\""},
        {R"(true)", "navmesh", "true", "expected an object { agentRadius, agentHeight"},
        // The pairs: the problem sits on the value written that makes it one.
        {R"({ "agentHeight": 1.8, "agentClimb": 2 })", "agentClimb", "2",
         "navmesh agentClimb 2.000 is higher than its agentHeight 1.800"},
        {R"({ "agentHeight": 0.3 })", "agentHeight", "0.3",
         "navmesh agentClimb 0.400 is higher than its agentHeight 0.300"},
        {R"({ "agentRadius": 0.4, "cellSize": 0.5 })", "cellSize", "0.5",
         "navmesh cellSize 0.500 is larger than its agentRadius 0.400"},
        {R"({ "agentRadius": 0.1 })", "agentRadius", "0.1",
         "navmesh cellSize 0.200 is larger than its agentRadius 0.100"},
    };
    for (const Case& c : cases) {
        const std::string text = scene_with(c.navmesh);
        SCOPED_TRACE(text);
        TestWorld w(nav_registry());
        const LoadResult r = w.load_text(text);
        // One bad setting fails the whole load; no scene comes back with defaults in its place.
        EXPECT_EQ(r.scene, nullptr);
        // Exactly one: a value out of range must not be reported a second time by a pair rule.
        ASSERT_EQ(r.problems.size(), 1u) << r.problems.front().text;
        const auto [line, column] = position_of(text, c.after, c.at);
        EXPECT_EQ(r.problems[0].line, line) << r.problems[0].text;
        EXPECT_EQ(r.problems[0].column, column) << r.problems[0].text;
        // A substring is enough, so a case may give just the start of a long message, as the one
        // for `true` does.
        EXPECT_THAT(r.problems[0].text, HasSubstr(c.message));
    }
}

TEST(NavMeshSettings, AGoodBlockLoadsAndItsValuesOverTheDefaults) {
    TestWorld w(nav_registry());
    const LoadResult r = w.load_text(scene_with(
        R"({ "agentRadius": 0.5, "agentHeight": 2, "agentClimb": 2, "agentMaxSlope": 30, "cellSize": 0.5 })"));
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    // Read from the loaded scene, so the block has to survive loading as well as pass its checks.
    const NavMeshSettings s = navmesh_settings(w.world.scene()->settings());
    EXPECT_FLOAT_EQ(s.agentRadius, 0.5f);
    EXPECT_FLOAT_EQ(s.agentHeight, 2.0f);
    EXPECT_FLOAT_EQ(s.agentClimb, 2.0f); // as high as the agent is allowed
    EXPECT_FLOAT_EQ(s.agentMaxSlope, 30.0f);
    EXPECT_FLOAT_EQ(s.cellSize, 0.5f); // as large as the radius is allowed

    // Parsed directly, without a world: one value is written and the other four must come from the
    // defaults that the pair cases above count on.
    const NavMeshSettings defaults = navmesh_settings(Json::parse(R"({ "navmesh": { "agentRadius": 0.3 } })"));
    EXPECT_FLOAT_EQ(defaults.agentRadius, 0.3f);
    EXPECT_FLOAT_EQ(defaults.agentHeight, 1.8f);
    EXPECT_FLOAT_EQ(defaults.agentClimb, 0.4f);
    EXPECT_FLOAT_EQ(defaults.agentMaxSlope, 45.0f);
    EXPECT_FLOAT_EQ(defaults.cellSize, 0.2f);
}

} // namespace
} // namespace fieldops::testing
