/*
 * Drives the command-line parser, whole game runs and the content checker inside the test process,
 * and compares exit codes and printed text. Parser tests stop at the options; run tests go through
 * game(), which supplies a data folder when the test names none, parses and runs; checker tests
 * call run_check directly. Throughout, exit code 2 stands for a request that was refused and 1 for
 * content that was tried and failed. Most runs use a small fixture folder with one good and one
 * broken scene, and a few use the bundled content.
 */
#include "app/command_line.hpp"
#include "app/game_run.hpp"
#include "host/core/log.hpp"
#include "host/store/sqlite_settings_store.hpp"
#include "support/test_world.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The result of one call of game(): err holds either the parser's message or what the run wrote to
// its error stream.
struct Output {
    int code = 0;
    std::string out;
    std::string err;
    // Splits stdout at newlines; the newline that ends the last line adds no empty element.
    // Matching the result with ElementsAre therefore also catches extra, missing and reordered
    // lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) v.push_back(line);
        return v;
    }
};

const std::string kContent = (testing::fixtures_dir() / "app").string();

// Runs keep their settings under the build tree, never in the user's data folder; one folder per test, as
// tests run in parallel.
std::string data_dir() {
    // Only builds the path and creates nothing, so a test that writes beside the folder has to
    // make the parent itself. Needs a running test, as current_test_info() is null otherwise.
    return std::string(FIELDOPS_BINARY_DIR) + "/test-data/game-run/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

Output game(std::vector<std::string> args) {
    // A test that names its own data folder keeps it.
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end()) {
        args.push_back("--data-dir");
        args.push_back(data_dir());
    }
    Output o;
    std::string error;
    const std::optional<GameOptions> options = parse_game_options(args, error);
    // A refused command line is a result here and not a test failure. It gets the same code 2 as a
    // refusal by run_game, so tables of bad input need not say which of the two stages found the
    // problem.
    if (!options) {
        o.code = 2;
        o.err = error;
        return o;
    }
    std::ostringstream out, err;
    o.code = run_game(*options, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// The limits are tried just past their edge: 1000000001 frames is one too many, and 16385 one
// pixel too wide. The frame limit also holds for a length in seconds: 1e8 s in steps of 1e-6 s is
// 1e14 frames. A newline inside an unknown option must come back as a backslash and an n, so that
// it cannot start a line of its own in the message.
TEST(GameOptions, RejectsBadCommandLines) {
    const struct {
        std::vector<std::string> args;
        // A part of the expected message; the rest of the wording is free to change.
        const char* message;
    } cases[] = {
        {{"--frames"}, "--frames needs"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-1"}, "whole number"},
        {{"--seconds", "1", "--frames", "2"}, "not both"},
        {{"--dt", "0"}, "time step"},
        {{"--dt", "nan"}, "time step"},
        {{"--seed", "x"}, "--seed"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--bogus\nfake.json:1:1: ok"}, "unknown option \"--bogus\\nfake.json:1:1: ok\""},
        {{"--frames", "1000000001"}, "up to 1e9"},
        {{"--seconds", "1e8", "--dt", "1e-6"}, "more than 1000000000 frames"},
        {{"--scene", "a", "--scene", "b"}, "--scene is given twice"},
        {{"--trace", "--trace"}, "--trace is given twice"},
        {{"--list-scenes", "--list-components"}, "not both"},
        {{"--data-dir", ""}, "--data-dir needs a value"},
        {{"--content", ""}, "--content needs a value"},
        {{"--headless", "--screen"}, "--screen needs a value"},
        {{"--headless", "--screen", "800"},
         "--screen needs WIDTHxHEIGHT in pixels, each 1 to 16384 (1280x720), not \"800\""},
        {{"--headless", "--screen", "800x"}, "not \"800x\""},
        {{"--headless", "--screen", "0x600"}, "not \"0x600\""},
        {{"--headless", "--screen", "800x-600"}, "not \"800x-600\""},
        {{"--headless", "--screen", "16385x600"}, "not \"16385x600\""},
        {{"--headless", "--screen", "800X600"}, "not \"800X600\""},
        {{"--headless", "--screen", " 800x600"}, "not \" 800x600\""},
        {{"--screen", "800x600"}, "--screen sets a headless run's screen: give it with --headless"},
        {{"--headless", "--screen", "1x1", "--screen", "2x2"}, "--screen is given twice"},
    };
    for (const auto& c : cases) {
        std::string error;
        // front() needs at least one argument, which every row here has.
        EXPECT_FALSE(parse_game_options(c.args, error)) << c.args.front();
        EXPECT_THAT(error, HasSubstr(c.message)) << c.args.front();
    }
}

TEST(GameOptions, AcceptsTheLongestRunAndRepeatedWatches) {
    std::string error;
    // The other side of the limit: the largest count itself is accepted.
    EXPECT_TRUE(parse_game_options({"--frames", std::to_string(kMaxRunFrames)}, error)) << error;
    // 1e8 s in steps of 0.1 s is 1e9 frames, exactly the limit.
    EXPECT_TRUE(parse_game_options({"--seconds", "1e8", "--dt", "0.1"}, error)) << error;
    // Unlike --scene or --trace, --watch may be given again, and each one adds a path.
    EXPECT_TRUE(parse_game_options({"--watch", "a/B.c", "--watch", "d/E.f"}, error)) << error;
}

TEST(GameOptions, ReadsEveryOption) {
    std::string error;
    // --frames is left out because it cannot be combined with --seconds.
    const auto o = parse_game_options({"--headless", "--content",  "c",        "--scene", "s",           "--seconds",
                                       "2.5",        "--dt",       "0.02",     "--seed",  "7",           "--input",
                                       "i.json",     "--data-dir", "d",        "--trace", "--watch",     "a/B.c",
                                       "--watch",    "B::c",       "--screen", "800x600", "--debug-draw"},
                                      error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->trace);
    EXPECT_TRUE(o->debug_draw);
    EXPECT_EQ(o->content_dir, "c");
    EXPECT_EQ(o->scene, "s");
    EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
    EXPECT_DOUBLE_EQ(o->dt, 0.02);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->input_script, "i.json");
    EXPECT_EQ(o->data_dir, "d");
    // Watches keep the order of the command line.
    EXPECT_THAT(o->watches, ElementsAre("a/B.c", "B::c"));
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(o->screen, (ScreenSize{.width = 800, .height = 600}));
    // Without --screen a headless run gets 1280x720.
    EXPECT_EQ(parse_game_options({"--headless"}, error)->screen, (ScreenSize{.width = 1280, .height = 720}));
}

TEST(GameRun, HeadlessRunTracesTheSceneAndWatchesTransforms) {
    // Three frames run, yet each watch prints one line, at frame 0: a value is not repeated on
    // every frame. A path with no object behind it is reported as "missing" and does not fail the
    // run, whereas an unknown component class or Transform field is refused with code 2.
    const Output o = game({"--headless", "--content", kContent, "--frames", "3", "--dt", "0.02", "--trace", "--watch",
                           "HUD/Transform.position", "--watch", "HUD/Label/Transform.rotation", "--watch",
                           "Nowhere/Transform.scale"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_THAT(o.lines(),
                ElementsAre("f=0 t=0.000 scene start 0", "f=0 t=0.000 watch HUD/Transform.position 1.000,2.000,3.000",
                            "f=0 t=0.000 watch HUD/Label/Transform.rotation 0.000,90.000,0.000",
                            "f=0 t=0.000 watch Nowhere/Transform.scale missing"));
}

TEST(GameRun, WithoutTraceOnlyLogLinesArePrinted) {
    // The scene has several faults, and a run without --trace still has to print them.
    const Output o = game({"--headless", "--content", kContent, "--scene", "bad", "--frames", "2"});
    // The first scene fails: its problems are runtime log lines and the run fails.
    EXPECT_EQ(o.code, 1);
    EXPECT_THAT(o.out, HasSubstr("log [runtime] "));
    EXPECT_THAT(o.out, HasSubstr("bad.json:2:"));
    EXPECT_THAT(o.out, HasSubstr("duplicate id \"a\""));
    // This is the trace line of a scene that started; 1 is the scene's place on the build list.
    EXPECT_THAT(o.out, ::testing::Not(HasSubstr("scene bad 1")));
}

TEST(GameRun, ABrokenSceneFailsWhateverTheFrameCount) {
    // With 0 frames the scene is still loaded, so its faults are found even though nothing would
    // be played.
    for (const char* frames : {"0", "1"}) {
        SCOPED_TRACE(frames);
        const Output o = game({"--headless", "--content", kContent, "--scene", "bad", "--frames", frames});
        EXPECT_EQ(o.code, 1);
        EXPECT_THAT(o.out, HasSubstr("duplicate id \"a\""));
        EXPECT_THAT(o.err, HasSubstr("scene \"bad\" could not be loaded"));
    }
    // A scene that loads runs no frame at all.
    const Output o = game({"--headless", "--content", kContent, "--frames", "0", "--trace"});
    EXPECT_EQ(o.code, 0) << o.err;
    // Not even the line for the scene's start is printed, although --trace is on.
    EXPECT_EQ(o.out, "");
}

TEST(GameRun, AScriptCannotAskForARunPastTheFrameLimit) {
    // The script lies beside the data folder and not in it, so the folder itself need not exist
    // yet.
    const std::string script = data_dir() + ".json";
    std::filesystem::create_directories(std::filesystem::path(script).parent_path());
    // The temporary stream is closed at the end of this statement, which puts the text on disk
    // before the run reads it.
    std::ofstream(script) << R"({ "events": [ { "frame": 1000000000000, "tap": "Escape" } ] })";
    // With no length given, the script's events set it. An event at frame 1000000000000 would need
    // a run a thousand times the limit, so it is refused before it starts.
    const Output o = game({"--headless", "--content", kContent, "--input", script});
    EXPECT_EQ(o.code, 2);
    EXPECT_THAT(o.err, HasSubstr("runs past frame 1000000000"));
    // Given a frame count, the same script runs.
    EXPECT_EQ(game({"--headless", "--content", kContent, "--input", script, "--frames", "2"}).code, 0);
}

// Each row is refused with code 2 and a message that names the cause. A scene has to match a name
// on the build list, so "../start" is not followed as a path. Watches are checked for form, class
// and field before the run.
TEST(GameRun, ReportsBadContentScenesWatchesAndScripts) {
    const struct {
        std::vector<std::string> args;
        int code;
        const char* err;
    } cases[] = {
        {{"--headless", "--content", "/nonexistent"}, 2, "build.json"},
        {{"--headless", "--content", kContent, "--scene", "../start"}, 2, "not on the build list"},
        {{"--headless", "--content", kContent, "--watch", "nodot"}, 2, "expected PATH/Type.field"},
        {{"--headless", "--content", kContent, "--watch", "HUD/Nope.x"}, 2, "no component class \"Nope\""},
        {{"--headless", "--content", kContent, "--watch", "HUD/Transform.speed"}, 2, "position, rotation and scale"},
        {{"--headless", "--content", kContent, "--input", kContent + "/script_bad.json"}, 2, "script_bad.json:3:"},
    };
    for (const auto& c : cases) {
        const Output o = game(c.args);
        EXPECT_EQ(o.code, c.code) << c.args.back();
        EXPECT_THAT(o.err, HasSubstr(c.err)) << c.args.back();
    }
}

// One reading of the script reports all three problems, each with its own line and column, so the
// reader must carry on after the first bad event.
TEST(GameRun, InputScriptListsEveryProblem) {
    const Output o = game({"--headless", "--content", kContent, "--input", kContent + "/script_bad.json"});
    EXPECT_THAT(o.err, HasSubstr("script_bad.json:3:5: an event needs \"frame\""));
    EXPECT_THAT(o.err, HasSubstr("script_bad.json:4:19: unknown input \"jump\""));
    EXPECT_THAT(o.err, HasSubstr("script_bad.json:5:27: \"move\" needs two numbers"));
}

// Neither --frames nor --seconds is given, so the run has to take its end from the script; a run
// that missed it would not return here.
TEST(GameRun, ScriptSetsTheRunLengthWhenNoneIsGiven) {
    const Output o = game({"--headless", "--content", kContent, "--dt", "0.1", "--input", kContent + "/script_ok.json",
                           "--watch", "HUD/Transform.scale"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("f=0 t=0.000 watch HUD/Transform.scale 1.000,1.000,1.000"));
}

TEST(GameRun, ListsScenes) {
    const Output o = game({"--list-scenes", "--content", kContent});
    EXPECT_EQ(o.code, 0);
    // The number is the one the trace prints after the scene's name, as in "scene start 0".
    EXPECT_THAT(o.lines(), ElementsAre("0 start", "1 bad"));
}

TEST(GameRun, ADesktopRunChecksTheSceneNameBeforeLookingForItsDemo) {
    // Not --headless: a plain start looks for the demo of its scene, under content/demos.
    const std::string content = (testing::source_dir() / "content").string();
    std::string error;
    // The parser accepts the name because it has not read the build list; the refusal comes from
    // run_game.
    const std::optional<GameOptions> options = parse_game_options({"--content", content, "--scene", "../build"}, error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out, err;
    EXPECT_EQ(run_game(*options, out, err), 2);
    EXPECT_THAT(err.str(), HasSubstr("not on the build list"));
    // Joined to content/demos, "../build" with .json added would lead to content/build.json. A
    // message naming that file would mean the name had been used as a path before it was checked.
    EXPECT_THAT(err.str(), Not(HasSubstr("build.json")));
}

// A second game on a data folder the first still holds used to start from an empty store: every level locked.
TEST(GameRun, ASecondGameOnABusyDataFolderShowsWhatTheFirstReleased) {
    const std::string content = (testing::source_dir() / "content").string();
    const std::filesystem::path data = data_dir();
    // Has to come before the store below is opened: values from an earlier run would change the
    // count in the expected message.
    std::filesystem::remove_all(data);
    // Declared before the store that is given it, so it is destroyed after the store.
    Log first_log;
    // Stays open until the end of the test, which is what makes the folder busy for the game
    // started below.
    SqliteSettingsStore first(settings_file(data), first_log);
    // The only saved value, hence the "1 saved values" expected below. Level 2 is also what makes
    // Mission2's button interactable in the second game.
    first.set_int("Level", 2);

    const Output o = game({"--headless", "--content", content, "--scene", "MenuLevel", "--frames", "2", "--data-dir",
                           data.string(), "--watch", "Canvas/Page1/Mission2/PushButton.interactable"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("in use by another running game; starting from a read-only copy of its 1 saved "
                                 "values; settings are kept in memory only"));
    EXPECT_THAT(o.out, HasSubstr("watch Canvas/Page1/Mission2/PushButton.interactable true"));
    // The second game works on a copy, so the first must still read its own value and have logged
    // no trouble.
    EXPECT_EQ(first.get_int("Level", 0), 2);
    EXPECT_THAT(first_log.lines(), ::testing::IsEmpty());
}

// Both faults of the bad file are listed, the layer of 99 and the repeated id. The good file is
// not mentioned on stdout and counts only in the total of 2.
TEST(CheckTool, ListsEveryProblemAndFails) {
    std::ostringstream out, err;
    const int code = run_check({kContent + "/scenes/start.json", kContent + "/scenes/bad.json"}, out, err);
    EXPECT_EQ(code, 1);
    EXPECT_THAT(out.str(), HasSubstr("bad.json:2:27: object \"a\" layer: expected a layer 0 to 31, got 99"));
    EXPECT_THAT(out.str(), HasSubstr("bad.json:3:13: object \"a\": duplicate id \"a\""));
    EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("start.json")));
    EXPECT_THAT(err.str(), HasSubstr("1 of 2 files invalid"));
}

// Code 2 marks a command line that was refused, against 1 for a file that failed its check.
// Several rows also name a valid file, to show that the refusal comes before any checking.
TEST(CheckTool, RefusesBadCommandLines) {
    const std::string start = kContent + "/scenes/start.json";
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{}, "usage: fieldops-check"},
        {{"--strict", start}, "unknown option \"--strict\""},
        {{"-x", start}, "unknown option \"-x\""},
        {{start, "--content"}, "--content needs a content folder"},
        {{"--content", "", start}, "--content needs a content folder"},
        {{"--content", kContent, "--content", kContent, start}, "--content is given twice"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        // The label is the expected message and not an argument, since the first row has no
        // arguments and front() on an empty list is undefined.
        EXPECT_EQ(run_check(c.args, out, err), 2) << c.err;
        EXPECT_THAT(err.str(), HasSubstr(c.err));
        EXPECT_THAT(err.str(), HasSubstr("usage: fieldops-check"));
        EXPECT_EQ(out.str(), "") << c.err; // nothing was taken for a file and checked
    }
}

// Code 1 shows that the name was taken for a file and failed its check; read as an unknown option
// it would have given 2.
TEST(CheckTool, ADoubleDashEndsTheOptions) {
    std::ostringstream out, err;
    EXPECT_EQ(run_check({"--content", kContent, "--", "--not-a-file.json"}, out, err), 1);
    EXPECT_THAT(out.str(), HasSubstr("--not-a-file.json"));
}

TEST(CheckTool, ValidFilesPass) {
    std::ostringstream out, err;
    EXPECT_EQ(run_check({kContent + "/scenes/start.json"}, out, err), 0);
    EXPECT_EQ(out.str(), "");
    // No files at all is a wrong command line and not a pass. This call shares the streams with
    // the first, so stdout is checked before it.
    EXPECT_EQ(run_check({}, out, err), 2);
}

} // namespace
} // namespace fieldops
