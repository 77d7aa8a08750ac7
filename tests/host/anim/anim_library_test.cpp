/*
 * Checks how the library reads clips and state machine controllers from JSON and how it reports
 * what is wrong with them. Each fixture test writes small files into a temporary content folder,
 * asks a library on that folder for an asset by name, and compares the returned pointer and the
 * log lines, which carry file, line and column. A library remembers what it has looked up, so a
 * repeated request returns the same result. The last test reads a controller from the shared
 * fixtures instead.
 */
#include "host/anim/anim_library.hpp"
#include "host/core/log.hpp"
#include "support/test_world.hpp"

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

// A content folder of its own with one anim file written per case.
class AnimLibraryTest : public ::testing::Test {
protected:
    // The folder is named after the running test, so tests of this fixture do not see each other's
    // files. Removing it first clears what an aborted run left behind, and "anims" has to exist
    // because write() creates files but no folders.
    AnimLibraryTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("fieldops_anim_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "anims");
    }
    ~AnimLibraryTest() override { std::filesystem::remove_all(dir_); }

    // The stream is a temporary that is flushed and closed at the end of the statement, so a
    // library that looks the name up afterwards reads the whole text.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "anims" / (name + ".json")) << text;
    }
    // Must build the path exactly as the library prints it, since the expected log lines start
    // with it.
    std::string file(const std::string& name) const { return (dir_ / "anims" / (name + ".json")).string(); }

    std::filesystem::path dir_;
    // Lines pile up over several lookups, so a test that looks at one lookup alone clears it
    // first.
    Log log_;
};

TEST_F(AnimLibraryTest, EveryProblemOfAControllerIsReportedWithItsPosition) {
    struct Case {
        const char* text;
        // Both count from 1. In { "layers": [] } the empty list starts at the thirteenth
        // character, hence 1:13.
        const char* where; // line:col
        // Matched as a substring straight after the position, so it may be just the beginning of
        // the message.
        const char* message;
    };
    // The position depends on the problem. A bad value is reported where the value starts, an
    // unknown or repeated key at the key, and a missing member at the object that lacks it. Text
    // that ends too soon is reported one past its end: the first row has 49 characters, hence
    // 1:50. Changing the spacing in a row therefore means counting its column again. The two
    // out-of-range integers are 2 to the power of 32 and one below the smallest 32-bit value.
    const std::vector<Case> cases = {
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\" } ] } ]", "1:50", "syntax error"},
        {"[]", "1:1", "a state machine controller must be an object"},
        {"{ \"parameters\": {} }", "1:1", "needs \"layers\", a list"},
        {"{ \"layers\": [] }", "1:13", "a controller needs at least one layer"},
        {"{ \"layers\": [ { \"states\": [] } ] }", "1:27", "a layer needs at least one state"},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\", \"lenght\": 2 } ] } ] }", "1:44",
         "unknown key \"lenght\" in a state"},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\", \"length\": 0 } ] } ] }", "1:54",
         "\"length\" must be above 0 seconds, got 0"},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\" }, { \"name\": \"A\" } ] } ] }", "1:56",
         "a second state named \"A\""},
        {"{ \"parameters\": { \"Go\": \"float\" },\n  \"layers\": [ { \"states\": [ { \"name\": \"A\" } ] } ] }",
         "1:25", "a parameter is \"int\", \"bool\" or \"trigger\", got \"float\""},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\" } ],\n"
         "  \"transitions\": [ { \"from\": \"A\", \"to\": \"B\" } ] } ] }",
         "2:41", "no state \"B\" in this layer"},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\" } ],\n"
         "  \"transitions\": [ { \"from\": \"*\", \"to\": \"A\", \"when\": [[\"Go\"]] } ] } ] }",
         "2:56", "no parameter \"Go\""},
        {"{ \"parameters\": { \"N\": \"int\" }, \"layers\": [ { \"states\": [ { \"name\": \"A\" } ],\n"
         "  \"transitions\": [ { \"from\": \"*\", \"to\": \"A\", \"when\": [[\"N\", \">=\", 1]] } ] } ] }",
         "2:61", "a comparison is one of \"==\", \"!=\", \"<\", \">\", got \">=\""},
        {"{ \"parameters\": { \"N\": \"int\" }, \"layers\": [ { \"states\": [ { \"name\": \"A\" } ],\n"
         "  \"transitions\": [ { \"from\": \"*\", \"to\": \"A\", \"when\": [[\"N\", \"==\", 1.5]] } ] } ] }",
         "2:67", "int \"N\" compares with a 32-bit integer, got 1.5"},
        // Past 32 bits the value used to wrap: 4294967296 compared as 0.
        {"{ \"parameters\": { \"N\": \"int\" }, \"layers\": [ { \"states\": [ { \"name\": \"A\" } ],\n"
         "  \"transitions\": [ { \"from\": \"*\", \"to\": \"A\", \"when\": [[\"N\", \"==\", 4294967296]] } ] } ] }",
         "2:67", "int \"N\" compares with a 32-bit integer, got 4294967296"},
        {"{ \"parameters\": { \"N\": \"int\" }, \"layers\": [ { \"states\": [ { \"name\": \"A\" } ],\n"
         "  \"transitions\": [ { \"from\": \"*\", \"to\": \"A\", \"when\": [[\"N\", \"<\", -2147483649]] } ] } ] }",
         "2:66", "int \"N\" compares with a 32-bit integer, got -2147483649"},
        {"{ \"parameters\": { \"B\": \"bool\" }, \"layers\": [ { \"states\": [ { \"name\": \"A\" } ],\n"
         "  \"transitions\": [ { \"from\": \"*\", \"to\": \"A\", \"when\": [[\"B\", \"<\", true]] } ] } ] }",
         "2:61", "bool \"B\" compares only with \"==\" or \"!=\""},
        {"{ \"parameters\": { \"T\": \"trigger\" }, \"layers\": [ { \"states\": [ { \"name\": \"A\" } ],\n"
         "  \"transitions\": [ { \"from\": \"*\", \"to\": \"A\", \"when\": [[\"T\", \"==\", 1]] } ] } ] }",
         "2:55", "trigger \"T\" takes no comparison"},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\",\n"
         "  \"tracks\": [ { \"field\": \"Picture\", \"keys\": [[0, 1]] } ] } ] } ] }",
         "2:26", "\"field\" must be \"PATH/Type.field\" with an optional \".part\", got \"Picture\""},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\",\n"
         "  \"tracks\": [ { \"field\": \"Picture.color.a\", \"keys\": [[0.5, 1], [0.2, 0]] } ] } ] } ] }",
         "2:65", "keys must be in time order"},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\",\n"
         "  \"events\": [ { \"at\": 1.5, \"call\": \"Done\" } ] } ] } ] }",
         "2:23", "\"at\" is a normalized time from 0 to 1, got 1.5"},
        {"{ \"layers\": [ { \"states\": [ { \"name\": \"A\",\n  \"events\": [ { \"at\": 1 } ] } ] } ] }", "2:15",
         "needs \"call\", a string"},
        {"{ \"layers\": [], \"layers\": [ { \"states\": [ { \"name\": \"A\" } ] } ] }", "1:17",
         "this key appears twice"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        const std::string name = "bad" + std::to_string(i);
        write(name, c.text);
        // A new library for each row, kept for both lookups below, so the second one meets what
        // the first remembered.
        AnimLibrary library(dir_);
        log_.clear();
        EXPECT_EQ(library.controller(name, log_), nullptr);
        // Guards front() against an empty log.
        ASSERT_FALSE(log_.lines().empty());
        // Only the first line is compared, so a row may cause further reports after it.
        EXPECT_THAT(log_.lines().front(), HasSubstr(file(name) + ":" + c.where + ": " + c.message));
        // Emptied so that the silence of the second lookup can be seen: a failed asset is
        // remembered as failed, and its problems are not logged again.
        log_.clear();
        EXPECT_EQ(library.controller(name, log_), nullptr); // checked once
        EXPECT_THAT(log_.lines(), IsEmpty());
    }
}

// A bad member does not end the check: four problems in one clip give four lines, in file order,
// and the clip is still refused.
TEST_F(AnimLibraryTest, AllProblemsOfOneFileAreListed) {
    // The line break and the indent inside the raw string belong to the file. The "keys" list sits
    // at column 46 of the second line only as long as that line keeps its two leading spaces.
    write("clip", R"({ "name": "", "length": "long",
  "tracks": [ { "field": "a/B.c.de", "keys": [] } ] })");
    AnimLibrary library(dir_);
    EXPECT_EQ(library.clip("clip", log_), nullptr);
    const std::string f = file("clip");
    EXPECT_THAT(log_.lines(), ElementsAre("[runtime] " + f + ":1:11: \"name\" must be a non-empty string, got \"\"",
                                          "[runtime] " + f + ":1:25: \"length\" must be a number, got \"long\"",
                                          "[runtime] " + f +
                                              ":2:26: \"field\" must be \"PATH/Type.field\" with an optional "
                                              "\".part\", got \"a/B.c.de\"",
                                          "[runtime] " + f + ":2:46: a track needs at least one key"));
}

TEST_F(AnimLibraryTest, MissingOrUnsafeNamesAreReportedAndGoodAssetsShared) {
    write("ok", R"({ "name": "Ok", "length": 2, "loop": true,
  "tracks": [ { "field": "Lid/Sub/Model.color.a", "keys": [[0, 1], [1, 0]] } ],
  "events": [ { "at": 0.5, "call": "Hit" } ] })");
    AnimLibrary library(dir_);
    const Motion* clip = library.clip("ok", log_);
    ASSERT_NE(clip, nullptr);
    // The same pointer comes back, so the asset is shared between callers and not parsed into a
    // second copy.
    EXPECT_EQ(library.clip("ok", log_), clip);
    EXPECT_EQ(clip->name, "Ok");
    EXPECT_FLOAT_EQ(clip->length, 2.0f);
    EXPECT_TRUE(clip->loop);
    ASSERT_EQ(clip->tracks.size(), 1u);
    // "Lid/Sub/Model.color.a" is cut at the slashes and then at the dots: the leading names form
    // the object path, and the last piece gives type, field and part.
    const TrackTarget& target = clip->tracks[0].target;
    EXPECT_THAT(target.path, ElementsAre("Lid", "Sub"));
    EXPECT_EQ(target.type, "Model");
    EXPECT_EQ(target.field, "color");
    EXPECT_EQ(target.part, 'a');
    // Outside the keys the nearest one holds: -1 gives the first value, 1, and 2 gives the last,
    // 0. Between them the value runs in a straight line, so 0.25 gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(clip->tracks[0].sample(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(clip->tracks[0].sample(0.25f), 0.75f);
    EXPECT_FLOAT_EQ(clip->tracks[0].sample(2.0f), 0.0f);
    EXPECT_THAT(log_.lines(), IsEmpty());

    // A file that cannot be opened has no text to point into, so it is reported at 1:1.
    EXPECT_EQ(library.clip("gone", log_), nullptr);
    // The path would lead back to the ok.json written above, so the null shows that the name
    // itself is refused. No file is opened for it, and the message carries no position.
    EXPECT_EQ(library.controller("../anims/ok", log_), nullptr);
    EXPECT_THAT(log_.lines(), ElementsAre("[runtime] " + file("gone") + ":1:1: cannot open the file",
                                          "[runtime] no anim named \"../anims/ok\" under content/anims"));
}

TEST(AnimLibraryFixtures, TheSharedFadeControllerIsValid) {
    AnimLibrary library(testing::fixtures_dir());
    Log log;
    const AnimController* fade = library.controller("fade", log);
    // The log may be empty even on failure, so front() is called only when there is a line to
    // print.
    ASSERT_NE(fade, nullptr) << (log.lines().empty() ? "" : log.lines().front());
    // Has to stop the test on a mismatch, because the next check indexes the first layer.
    ASSERT_EQ(fade->layers.size(), 1u);
    EXPECT_EQ(fade->layers[0].states.front().name, "Clear");
    // Parameters are found by name and answered with an index; 0 makes "FadeOut" the first of this
    // controller.
    EXPECT_EQ(fade->param_index("FadeOut"), 0);
}

} // namespace
} // namespace fieldops
