/*
 * Feeds the script reader one event at a time and checks that it is either accepted or refused
 * with exactly one problem at the right line and column. The tests list events in tables;
 * expect_problems goes through a table, and read_event writes each event to a file and reads it.
 * With bindings given, names of buttons, keys and axes are checked against them; with a null
 * pointer only the values are.
 */
#include "host/input/input_script.hpp"

#include "host/core/json_source.hpp"
#include "host/input/input_bindings.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::HasSubstr;

// Writes one event as a script of its own, the event on line 2 from column 3, and reads it.
std::vector<SourceProblem> read_event(const std::string& event, const InputBindings* bindings) {
    const std::filesystem::path dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "input-script";
    std::filesystem::create_directories(dir);
    // Named after the running test, so tests run in parallel do not overwrite each other's file.
    // Cases of one test reuse it in turn.
    const std::filesystem::path file =
        dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
    std::ofstream(file) << "{ \"events\": [\n  " << event << " ] }\n";
    std::vector<SourceProblem> problems;
    const bool read = read_input_script(file.string(), problems, bindings).has_value();
    // A script must come back exactly when nothing was reported; a result along with problems, or
    // neither, is wrong.
    EXPECT_EQ(read, problems.empty()) << event;
    return problems;
}

// The expected problem is only a part of the message, but it starts with line and column, so the
// place is checked as well.
struct EventCase {
    const char* event;
    const char* problem; // empty: the event is fine
};

// Each event read alone: fine, or exactly the one problem its case gives.
void expect_problems(std::span<const EventCase> cases, const InputBindings& bindings) {
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.event);
        const std::vector<SourceProblem> problems = read_event(c.event, &bindings);
        if (*c.problem == '\0') {
            EXPECT_TRUE(problems.empty()) << problems.front().text;
            continue;
        }
        // Makes the access to the first problem valid. A failure here leaves this function, so the
        // rest of the table is not tried.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0].text, HasSubstr(c.problem));
    }
}

TEST(InputScript, RefusesNamesTheBindingsDoNotKnowAndValuesNoInputHas) {
    const InputBindings bindings = InputBindings::defaults();
    const EventCase cases[] = {
        {R"({ "frame": 1, "press": "Jump" })", ""},
        {R"({ "frame": 1, "tap": "Escape" })", ""},
        {R"({ "frame": 1, "axis": "Mouse X", "value": 0.5 })", ""},
        {R"({ "frame": 1, "axis": "Move Z", "value": -1 })", ""},
        {R"({ "frame": 1, "look": [-1e6, 1e6] })", ""},
        {R"({ "frame": 1, "press": "Jmup" })", "2:26: no button or key named \"Jmup\""},
        {R"({ "frame": 1, "release": "jump" })", "2:28: no button or key named \"jump\""},
        {R"({ "frame": 1, "tap": "Esc\u202Eape" })", "2:24: no button or key named \"Esc\\u202Eape\""},
        {R"({ "frame": 1, "axis": "Mouse Z", "value": 1 })", "2:25: no axis named \"Mouse Z\""},
        {R"({ "frame": 1, "look": [1e39, 0] })", "2:25: \"look\" needs two numbers (-1e6 to 1e6)"},
        {R"({ "frame": 1, "move": [0, -1e300] })", "2:25: \"move\" needs two numbers"},
        {R"({ "frame": 1, "axis": "Mouse X", "value": 1e39 })", "2:45: \"axis\" needs a numeric \"value\""},
        {R"({ "frame": 1, "slider": "Canvas/Volume", "value": -2e6 })", "2:53: \"slider\" needs a numeric"},
    };
    expect_problems(cases, bindings);
}

// A path has no empty parts: an empty string, a slash at either end and a double slash are all
// refused. The column leads to what is wrong: the value if it is bad, the path if "value" is
// missing, and the key itself for an unknown input. The text "0.4" does not count as a number.
TEST(InputScript, PickAndGuiNeedAnObjectPathAndGuiANumber) {
    const InputBindings bindings = InputBindings::defaults();
    const EventCase cases[] = {
        {R"({ "frame": 1, "pick": "Props/Crate" })", ""},
        {R"({ "frame": 1, "gui": "Viewer", "value": 0.4 })", ""},
        {R"({ "frame": 1, "pick": "" })", "2:25: \"pick\" names an object by its path"},
        {R"({ "frame": 1, "pick": "/Props" })", "2:25: \"pick\" names an object by its path"},
        {R"({ "frame": 1, "pick": "Props//Crate" })", "2:25: \"pick\" names an object by its path"},
        {R"({ "frame": 1, "pick": 3 })", "2:25: \"pick\" names an object by its path from the scene root "
                                         "(\"Canvas/Box\"), got 3"},
        {R"({ "frame": 1, "gui": "Viewer/" , "value": 1 })", "2:24: \"gui\" names an object by its path"},
        {R"({ "frame": 1, "gui": "Viewer" })", "2:24: \"gui\" needs a numeric \"value\""},
        {R"({ "frame": 1, "gui": "Viewer", "value": "0.4" })", "2:43: \"gui\" needs a numeric \"value\""},
        {R"({ "frame": 1, "gui": "Viewer", "value": 1e39 })", "2:43: \"gui\" needs a numeric \"value\""},
        {R"({ "frame": 1, "poke": "Viewer" })", "2:17: unknown input \"poke\" (expected press, release, tap, "
                                                "axis, click, slider, move, look, pick or gui)"},
    };
    expect_problems(cases, bindings);
}

// The misspelt name passes because there is nothing to compare it with, while 1e39 is refused all
// the same.
TEST(InputScript, WithoutBindingsOnlyTheValuesAreChecked) {
    EXPECT_TRUE(read_event(R"({ "frame": 1, "press": "Jmup" })", nullptr).empty());
    EXPECT_EQ(read_event(R"({ "frame": 1, "look": [0, 1e39] })", nullptr).size(), 1u);
}

} // namespace
} // namespace fieldops
