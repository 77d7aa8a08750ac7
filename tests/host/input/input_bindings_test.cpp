/*
 * Checks how keys are named, how binding files are laid over the built-in defaults, and how the
 * resulting bindings turn keys into buttons and axes. Loading starts from the defaults, then
 * merges the content folder's input.json and after it the player's, so the later file wins for a
 * name both list. Tests of files write real ones into a temporary folder and read them back
 * through the loader.
 */
#include "host/core/json_source.hpp"
#include "host/core/log.hpp"
#include "host/input/input_bindings.hpp"
#include "host/input/scripted_input.hpp"

#include "support/test_world.hpp"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A content folder and a player's data folder for one test, removed afterwards.
class Folders {
public:
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, so only one Folders may exist at a time, and whatever an earlier run left is
    // removed first.
    Folders() : root_(std::filesystem::temp_directory_path() / ("fieldops_input_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(content());
        std::filesystem::create_directories(data());
    }
    ~Folders() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path content() const { return root_ / "content"; }
    std::filesystem::path data() const { return root_ / "data"; }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test loads it.
    static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

private:
    std::filesystem::path root_;
};

// Walks the whole enum, so each key up to Count needs a name of its own that leads back to it.
// Names are case-sensitive, and an unknown name or mouse button gives no key instead of a default
// one.
TEST(InputKeys, NamesRoundTrip) {
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const Key k = static_cast<Key>(i);
        EXPECT_EQ(key_from_name(key_name(k)), k) << key_name(k);
    }
    EXPECT_EQ(key_from_name("Escape"), Key::Escape);
    EXPECT_EQ(key_from_name("7"), Key::Digit7);
    EXPECT_EQ(key_from_name("escape"), std::nullopt);
    EXPECT_EQ(mouse_key(1), Key::Mouse1);
    EXPECT_EQ(mouse_key(3), std::nullopt);
}

TEST(InputBindings, ContentThenPlayerFilesReplaceOnlyTheNamesTheyList) {
    Folders f;
    // A binding may be a list or a single key name. A listed name is replaced whole: "Use" ends as
    // G alone, with neither F nor Return left from this file.
    Folders::write(f.content() / "input.json", R"({ "buttons": { "Use": ["F", "Return"], "Kick": "K" },
        "axes": { "Move X": { "positive": "L", "negative": ["J"] } } })");
    Folders::write(f.data() / "input.json", R"({ "buttons": { "Use": "G" } })");
    Log log;
    const InputBindings b = InputBindings::load(f.content(), f.data(), log);
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_THAT(*b.button("Use"), ElementsAre(Key::G));       // the player's own wins
    EXPECT_THAT(*b.button("Kick"), ElementsAre(Key::K));      // added by the content
    EXPECT_THAT(*b.button("Fire"), ElementsAre(Key::Mouse0)); // kept from the defaults
    EXPECT_THAT(b.axis("Move X")->negative, ElementsAre(Key::J));
    EXPECT_THAT(b.axis("Move Z")->positive, ElementsAre(Key::W, Key::Up));
    EXPECT_EQ(b.button("Nope"), nullptr);

    // Without files (or folders) the defaults stand.
    const InputBindings d = InputBindings::load(f.data() / "missing", {}, log);
    EXPECT_THAT(*d.button("Use"), ElementsAre(Key::E));
}

// One file holds four mistakes and all of them are reported in one pass, each with line and
// column. A file with a mistake is dropped as a whole: the valid "F" for "Use" is not taken
// either, and the default E stays.
TEST(InputBindings, ABadFileIsReportedWhereItIsAndChangesNothing) {
    Folders f;
    Folders::write(f.content() / "input.json", "{ \"buttons\": { \"Use\": [\"F\", \"Enter\"], \"Fire\": 3 },\n"
                                               "  \"axis\": {},\n"
                                               "  \"axes\": { \"Move X\": { \"up\": \"W\" } } }");
    std::vector<SourceProblem> problems;
    InputBindings b = InputBindings::defaults();
    EXPECT_FALSE(b.merge_file(f.content() / "input.json", problems));
    std::vector<std::string> texts;
    // Drops the folder in front of the file name, since it differs from run to run.
    for (const SourceProblem& p : problems) texts.push_back(p.text.substr(p.text.find("input.json:")));
    EXPECT_THAT(texts,
                ::testing::UnorderedElementsAre("input.json:1:29: unknown key \"Enter\"",
                                                "input.json:1:47: expected a key name or a list of them, got 3",
                                                "input.json:2:3: unknown section \"axis\" (expected buttons, axes)",
                                                "input.json:3:25: unknown key \"up\" (expected positive, negative)"));
    EXPECT_THAT(*b.button("Use"), ElementsAre(Key::E));

    Log log;
    const InputBindings loaded = InputBindings::load(f.content(), {}, log);
    EXPECT_THAT(*loaded.button("Use"), ElementsAre(Key::E));
    // Four problems and the closing summary line make five.
    ASSERT_EQ(log.lines().size(), 5u);
    EXPECT_THAT(log.lines().back(), HasSubstr("[runtime] input bindings "));
}

// Binding "Use" to F and a new axis "Lean" to Q must be enough for scripted key presses to reach
// both names. Q is the positive side and the negative side has no keys, so the axis reads 1.
TEST(InputBindings, ScriptedKeysDriveTheBoundNames) {
    InputBindings b = InputBindings::defaults();
    b.bind_button("Use", {Key::F});
    b.bind_axis("Lean", {{Key::Q}, {}});
    testing::TestWorld t(testing::registry_of<>());
    ScriptedInput in(t.world, InputScript{{{0, std::nullopt, "press", "F", {}}, {0, std::nullopt, "press", "Q", {}}}},
                     std::move(b));
    const ServiceHandle installed = t.world.install<InputLayer>(in);
    t.step();
    EXPECT_TRUE(in.button_down("Use"));
    EXPECT_EQ(in.axis("Lean"), 1.0f);
}

} // namespace
} // namespace fieldops
