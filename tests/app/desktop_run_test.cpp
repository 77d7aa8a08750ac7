/*
 * Runs the whole game inside the test process, from an argument list to an exit code and the text
 * it prints, and checks what a windowed run leaves behind. Most tests hand their arguments to
 * game(), which adds a data folder belonging to the running test, parses the list and runs the
 * result. Screenshots go to a PNG file in that test's folder and are read back as pixels. Tests
 * that open a window skip themselves where there is none, while the parser test and the one about
 * a missing display run anywhere.
 */
#include "app/command_line.hpp"
#include "app/game_run.hpp"
#include "host/platform/sdl_window.hpp"
#include "support/gl_window.hpp"
#include "support/picture.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace fieldops {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// When the arguments do not parse, code is 2 and err holds the parser's message, without the game
// having run.
struct Output {
    int code = 0;
    std::string out;
    std::string err;
};

// Works only inside a running test, as current_test_info() is null elsewhere. The folder outlives
// the test run, so a test that proves a file was written has to delete the old one first.
std::filesystem::path test_dir() {
    auto dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "desktop-run" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return dir;
}

const std::string kBundled = (testing::source_dir() / "content").string();

// Takes the list by value, so the appended --data-dir never reaches the caller's copy and one list
// can serve several runs.
Output game(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-dir", (test_dir() / "data").string()});
    Output o;
    std::string error;
    const std::optional<GameOptions> options = parse_game_options(args, error);
    // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning Output
    // cannot do. The next line therefore leaves by hand before the empty optional is read.
    EXPECT_TRUE(options) << error;
    if (!options) return {.code = 2, .out = {}, .err = error};
    std::ostringstream out, err;
    o.code = run_game(*options, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

using testing::Picture;
using testing::read_picture;

TEST(DesktopOptions, ScreenshotNeedsAWindowAFrameCountAndAPngFile) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--screenshot", "a.png"}, "--screenshot needs --frames"},
        {{"--screenshot", "a.png", "--seconds", "1"}, "--screenshot needs --frames"},
        {{"--screenshot", "a.png", "--frames", "0"}, "at least 1"},
        {{"--screenshot", "a.png", "--frames", "3", "--headless"}, "without --headless"},
        {{"--screenshot", "a.jpg", "--frames", "3"}, "a .png file, not \"a.jpg\""},
        {{"--screenshot", "png", "--frames", "3"}, "a .png file"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot", ""}, "--screenshot needs a value"},
        {{"--screenshot", "a.png", "--screenshot", "b.png", "--frames", "1"}, "--screenshot is given twice"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so that a message left by the case before cannot satisfy
        // this one.
        std::string error;
        EXPECT_FALSE(parse_game_options(c.args, error)) << c.args.back();
        EXPECT_THAT(error, HasSubstr(c.message)) << c.args.back();
    }
    std::string error;
    // The extension is matched whatever its case, and the path is kept as typed.
    const auto o = parse_game_options({"--screenshot", "out/menu.PNG", "--frames", "30", "--input", "s.json"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->screenshot, "out/menu.PNG");
    EXPECT_THAT(game_usage(), HasSubstr("--screenshot FILE.png --frames N"));
}

TEST(DesktopRun, AScreenshotOfTheMainMenuIsAWindowSizedPng) {
    FIELDOPS_SKIP_WITHOUT_GL_WINDOW();
    const auto file = test_dir() / "level0.png";
    // A picture from an earlier run would let the test pass even if this run wrote nothing.
    std::filesystem::remove(file);
    const Output o = game({"--content", kBundled, "--scene", "level0", "--frames", "3", "--screenshot", file.string()});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("scene level0 0")); // the trace still goes to stdout
    EXPECT_THAT(o.out, Not(HasSubstr("[runtime]")));
    const std::optional<Picture> p = read_picture(file);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width(), 1280);
    EXPECT_EQ(p->height(), 720);
    // The sky fills the corners; the menu's buttons sit in the middle, over it.
    const unsigned char* corner = p->at(0, 0);
    const unsigned char* middle = p->at(640, 360);
    // In a 1280x720 picture the last column is 1279 and the last row 719, so together with (0, 0)
    // these are the four corner pixels. All four bytes are compared, alpha included.
    for (const auto& [x, y] : {std::pair{1279, 719}, {0, 719}, {1279, 0}}) {
        const unsigned char* px = p->at(x, y);
        EXPECT_TRUE(std::equal(px, px + 4, corner)) << x << "," << y;
    }
    EXPECT_EQ(corner[3], 255);
    // Only red, green and blue are compared here, so a difference in alpha alone cannot pass for a
    // button.
    EXPECT_FALSE(std::equal(middle, middle + 3, corner)) << "the middle of the menu shows the sky";
}

TEST(DesktopRun, APlayersRunEndsAfterTheFramesOrRealSecondsItWasGiven) {
    FIELDOPS_SKIP_WITHOUT_GL_WINDOW();
    // The same "1" serves as one frame and then as one real second; both runs must end by
    // themselves with exit code 0.
    for (const char* limit : {"--frames", "--seconds"}) {
        const Output o = game({"--content", kBundled, "--scene", "MenuLevel", limit, "1"});
        EXPECT_EQ(o.code, 0) << limit << ": " << o.err;
        // A machine without a sound card says so once before the scene starts.
        EXPECT_THAT(o.out, HasSubstr("f=0 t=0.000 scene MenuLevel 1\n")) << limit;
    }
}

// The script's stream is a temporary, closed at the end of its statement, so the text is on disk
// before the game reads it.
TEST(DesktopRun, AScriptedScreenshotPlaysItsInputAndQuittingEndsItEarly) {
    FIELDOPS_SKIP_WITHOUT_GL_WINDOW();
    // The main menu's quit button, clicked by the script: the run ends there and still writes its frame.
    const auto script = test_dir() / "quit.json";
    { std::ofstream(script) << R"({ "events": [ { "frame": 2, "click": "Canvas/Quit" } ] })"; }
    const auto file = test_dir() / "quit.png";
    std::filesystem::remove(file);
    const Output o =
        game({"--content", kBundled, "--frames", "100", "--input", script.string(), "--screenshot", file.string()});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr(" quit"));
    // The click comes at frame 2 of at most 100, so no line may carry the stamp of frame 50.
    EXPECT_THAT(o.out, Not(HasSubstr("f=50 ")));
    EXPECT_TRUE(read_picture(file));
}

TEST(DesktopRun, TheWindowPlaysTheSameGameAsAHeadlessRun) {
    FIELDOPS_SKIP_WITHOUT_GL_WINDOW();
    // The bundled flow demo: menus, Mission1 won, Mission2 released and started, then back to the main menu.
    const std::string demo = (testing::source_dir() / "content" / "demos" / "flow.json").string();
    const std::vector<std::string> run{"--content", kBundled, "--input", demo, "--frames", "600", "--trace"};
    std::vector<std::string> headless = run;
    headless.emplace_back("--headless");
    std::filesystem::remove_all(test_dir() / "data"); // fresh progress for each run
    const Output expected = game(headless);
    ASSERT_EQ(expected.code, 0) << expected.err;
    // Two runs that both did nothing would also compare equal, so the headless trace must first
    // show that the demo released a level and reached Mission2.
    ASSERT_THAT(expected.out, HasSubstr(" store Level 2\n"));
    ASSERT_THAT(expected.out, HasSubstr(" scene Mission2 3\n"));

    // The headless run has just stored Level 2 here. Left in place, it would start the windowed
    // run with Mission2 already released and the traces could differ.
    std::filesystem::remove_all(test_dir() / "data");
    std::vector<std::string> windowed = run;
    windowed.insert(windowed.end(), {"--screenshot", (test_dir() / "flow.png").string()});
    const Output o = game(windowed);
    ASSERT_EQ(o.code, 0) << o.err;
    // The whole text is compared, frame numbers and times included, so game time in the window has
    // to advance by the same steps as without one.
    EXPECT_EQ(o.out, expected.out);
}

TEST(DesktopRun, AScreenshotThatCannotBeWrittenIsOneLineAndExit1) {
    FIELDOPS_SKIP_WITHOUT_GL_WINDOW();
    // test_dir() creates its own folder only, so the parent of this file does not exist and the
    // write has to fail.
    const auto file = test_dir() / "no-such-folder" / "shot.png";
    const Output o = game({"--content", kBundled, "--frames", "1", "--screenshot", file.string()});
    EXPECT_EQ(o.code, 1);
    EXPECT_THAT(o.err, StartsWith("fieldops: cannot write "));
    EXPECT_THAT(o.err, EndsWith("\n"));
    // One newline in all, together with the ending checked above, means exactly one line.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
public:
    // The old value is copied before the change because setenv and unsetenv may invalidate the
    // pointer getenv returned. A null value removes the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value == nullptr) unsetenv(name);
        else setenv(name, value, 1);
    }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name_;
    // Empty when the variable was not set at all, which differs from set to an empty string: the
    // destructor then removes it.
    std::optional<std::string> old_;
};

TEST(DesktopRun, WithoutADisplayItSaysSoInOneLineAndSuggestsHeadless) {
    const ScopedEnv display("DISPLAY", nullptr);
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // SDL takes its video driver from this variable, and one that needs no display could still
    // open a window.
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    // The three guards live until the end of the test, so the whole run sees the changed
    // environment.
    const Output o = game({"--content", kBundled});
    EXPECT_EQ(o.code, 2);
    EXPECT_THAT(o.err, StartsWith("fieldops: no display"));
    EXPECT_THAT(o.err, EndsWith("; run with --headless to play without a window\n"));
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
    EXPECT_EQ(o.out, "");
}

} // namespace
} // namespace fieldops
