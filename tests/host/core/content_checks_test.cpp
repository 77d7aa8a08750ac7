/*
 * Loads small scene texts into a test world and checks which values are refused, with what message
 * and at which line and column. Helpers wrap a fragment of JSON in a complete scene, so a table
 * row holds only the part under test. Refused scenes go through one function that expects no scene
 * and exactly one problem, then searches the text itself to work out the expected position.
 * Accepted scenes sit on or near the limits and must load without a problem. A new world is made
 * for each load, so nothing carries over between rows.
 */
#include "flow/navigation_buttons.hpp"
#include "host/core/reflection.hpp"
#include "host/physics/collider.hpp"
#include "support/test_world.hpp"
#include "support/text_position.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::HasSubstr;
using testing::position_of;
using testing::TestWorld;

// An object field and a transform field, to see what a reference may carry.
class Pointer final : public Component {
public:
    SceneObject* target = nullptr;
    Transform* anchor = nullptr;
    static void describe(ClassInfo<Pointer>& c) {
        c.field("target", &Pointer::target).field("anchor", &Pointer::anchor);
    }
};

// The strings pair with the types by order and are the names a scene writes under "type"; a
// component used in a table below has to be listed here.
const Registry& registry() {
    return testing::registry_of<Collider, Body, Pointer, BackButton>("Collider", "Body", "Pointer", "BackButton");
}

// A problem expected where `at` first appears after `after` in the scene text.
struct Case {
    std::string scene;
    // Skips earlier text that could match `at` as well: a bare "0" or "[" is only unambiguous once
    // the search starts at its key.
    const char* after;
    const char* at;
    const char* message;
};

std::string object_with(const std::string& keys) {
    return "{\"objects\": [\n{\"id\": \"a\", " + keys +
           "},\n{\"id\": \"b\", \"components\": [{\"type\": \"Pointer\"}]}\n]}";
}
std::string component(const std::string& type, const std::string& fields) {
    return object_with("\"components\": [{\"type\": \"" + type + "\", " + fields + "}]");
}
std::string problems_text(const LoadResult& r) {
    std::string s;
    for (const SourceProblem& p : r.problems) s += p.text + "\n";
    return s;
}

std::string settings(const std::string& entries) { return "{\"settings\": {" + entries + "},\n\"objects\": []}"; }

void expect_rejected(const Case& c) {
    SCOPED_TRACE(c.scene);
    // The build list needs at least one name here: with an empty one any nextLevel passes, and the
    // "Misson2" row would find no problem.
    TestWorld w(registry(), {"level0", "Mission2"});
    const LoadResult r = w.load_text(c.scene);
    EXPECT_EQ(r.scene, nullptr);
    // Stops before the indexing below when the count is wrong. It leaves only this function, so
    // the caller goes on with its next row.
    ASSERT_EQ(r.problems.size(), 1u) << problems_text(r);
    const auto [line, column] = position_of(c.scene, c.after, c.at);
    EXPECT_EQ(r.problems[0].line, line) << r.problems[0].text;
    EXPECT_EQ(r.problems[0].column, column) << r.problems[0].text;
    EXPECT_THAT(r.problems[0].text, HasSubstr(c.message));
}

TEST(ContentChecks, ValuesOutsideWhatTheRuntimeCanUseAreProblemsAtTheirPosition) {
    // A list is blamed on the one element out of range, as -2 in [1, -2, 1], but on its opening
    // bracket when its length is wrong.
    const Case cases[] = {
        {component("Collider", R"("size": [1, -2, 1])"), "size", "-2",
         "Collider.size: expected above 0 up to 10000, got -2"},
        {component("Collider", R"("size": [0, 1, 1])"), "size", "0", "Collider.size: expected above 0"},
        {component("Collider", R"("radius": 0)"), "radius", "0",
         "Collider.radius: expected above 0 up to 10000, got 0"},
        {component("Collider", R"("radius": -0.5)"), "radius", "-0.5", "Collider.radius: expected above 0"},
        {component("Collider", R"("height": 1e5)"), "height", "1e5", "Collider.height: expected above 0 up to 10000"},
        {component("Collider", R"("center": [0, 2e4, 0])"), "center", "2e4",
         "Collider.center: expected from -10000 to 10000"},
        {component("Body", R"("mass": -1)"), "mass", "-1", "Body.mass: expected above 0 up to 1000000, got -1"},
        {component("Body", R"("mass": 0)"), "mass", "0", "Body.mass: expected above 0"},
        {component("Body", R"("mass": 1e30)"), "mass", "1e30", "Body.mass: expected above 0 up to 1000000"},
        {component("Body", R"("velocity": [0, 0, -3e38])"), "velocity", "-3e38",
         "Body.velocity: expected from -10000 to 10000"},
        {object_with(R"("scale": [1, 0, 1])"), "scale", "0", "object \"a\" scale: a scale of 0 collapses the object"},
        {object_with(R"("scale": [1, 1, 1e7])"), "scale", "1e7", "object \"a\" scale: expected a factor up to 1000000"},
        {object_with(R"("position": [3e38, 0, 0])"), "position", "3e38",
         "object \"a\" position: expected from -1000000 to 1000000 m"},
        // Beyond float range the reader's own problem is the only one.
        {object_with(R"("position": [1e300, 0, 0])"), "position", "1e300", "position: number out of range"},
        {settings(R"("gravity": "down")"), "gravity", "\"down\"", "settings: expected [x, y, z], got \"down\""},
        {settings(R"("gravity": [0, -9.81, 0, 1])"), "gravity", "[", "settings: expected [x, y, z], got a list of 4"},
        {settings(R"("gravity": [0, 1e300, 0])"), "gravity", "1e300", "settings: number out of range"},
        {settings(R"("gravity": [0, -5000, 0])"), "gravity", "-5000", "settings: expected from -1000 to 1000"},
        {settings(R"("gravty": [0, -9.81, 0])"), "{", "\"gravty\"",
         "settings: unknown setting \"gravty\" (expected gravity, navmesh, sky, ambient, sun, fog)"},
        // The part after a slash used to be dropped: "@b/Nope" set the field to b.
        {component("Pointer", R"("target": "@b/Nope")"), "target", "\"@b/Nope\"",
         "Pointer.target: an object reference is \"@id\", without \"/Nope\""},
        {component("Pointer", R"("anchor": "@b/Pointer")"), "anchor", "\"@b/",
         "Pointer.anchor: an object reference is \"@id\""},
        {component("BackButton", R"("nextLevel": "Misson2")"), "nextLevel", "\"Misson2\"",
         "BackButton.nextLevel: no scene named \"Misson2\" on the build list"},
    };
    for (const Case& c : cases) expect_rejected(c);
}

TEST(ContentChecks, ValuesInsideTheirRangesLoad) {
    // The limits themselves are allowed: size 10000, mass 1000000 and gravity -1000 all load.
    // Scale refuses 0 but takes -1.
    const std::string scenes[] = {
        component("Collider",
                  R"("size": [0.01, 10000, 1], "radius": 0.001, "height": 1, "center": [-10000, 0, 10000])"),
        component("Body", R"("mass": 1000000, "velocity": [-10000, 0, 10000])"),
        object_with(R"("scale": [-1, 1000000, 0.001], "position": [-1000000, 0, 1000000])"),
        settings(R"("gravity": [0, -1000, 0])"),
        component("Pointer", R"("target": "@b", "anchor": "@b")"),
        component("BackButton", R"("nextLevel": "Mission2")"),
        component("BackButton", R"("nextLevel": "")"), // unset: the button goes nowhere
    };
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        TestWorld w(registry(), {"level0", "Mission2"});
        const LoadResult r = w.load_text(scene);
        EXPECT_TRUE(r.problems.empty()) << problems_text(r);
    }
}

// With no names to compare against, the check of nextLevel is off rather than refusing everything.
TEST(ContentChecks, AFolderWithoutABuildListTakesAnySceneName) {
    TestWorld w(registry(), {});
    EXPECT_TRUE(w.load_text(component("BackButton", R"("nextLevel": "Anywhere")")).problems.empty());
}

} // namespace
} // namespace fieldops
