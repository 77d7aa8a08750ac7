/*
 * Runs the pause menu, main menu, volume slider and several small menu components in a headless
 * world, driven by scripted keys or direct calls. They meet in shared state: the time scale, the
 * listener volume, the cursor and the stored MusicVolume. Tests of what a component does on
 * creation first spoil that state between boot and loading the scene, so a restored value must
 * come from the component. Direct calls take effect at once, while scripted keys act when their
 * frame runs, even with time frozen.
 */
#include "flow_test_world.hpp"

#include "flow/main_menu.hpp"
#include "flow/pause_menu.hpp"
#include "flow/volume.hpp"
#include "host/input/input_layer.hpp"
#include "host/ui/slider.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

const char* const k_level = R"({ "objects": [
    { "id": "Pause", "components": [ { "type": "PauseMenu", "pauseMenu": "@Panel", "LevelSound": "@Music" } ] },
    { "id": "Panel", "active": false },
    { "id": "Music" } ] })";

class MenusTest : public FlowTest {
protected:
    PauseMenu& pause() { return get<PauseMenu>("Pause"); }
    // isPaused, the panel, the time scale and the level sound, in one line.
    std::string pause_state() {
        // The time scale is cut to a whole number, so 0.5 would read as x0; this suits only scales
        // of 0 and 1. The words panel and music appear only while those objects are active.
        return std::string(pause().isPaused ? "paused" : "running") + (at("Panel").active_self() ? " panel" : "") +
               " x" + std::to_string(static_cast<int>(time_scale())) + (at("Music").active_self() ? " music" : "");
    }
};

TEST_F(MenusTest, PauseMenuCreationShowsAnAdAndRestoresTimeAndVolume) {
    boot();
    t->world.set_time_scale(0.0f);
    t->world.service<AudioService>()->set_listener_volume(0.0f);
    play(k_level);
    // Other events may be recorded as well, and the order of these three is not checked.
    EXPECT_THAT(t->events(), IsSupersetOf({"ad interstitial", "volume 1.000", "timescale 1.000"}));
    EXPECT_EQ(pause_state(), "running x1 music");
}

TEST_F(MenusTest, EscapeAndTabToggleAndCancelOutInOneFrame) {
    // play uses up frame 0, so each step(2) below ends on a frame with keys: 2 pauses, 4 resumes,
    // 6 does both and 8 pauses again.
    boot({tap(2, "Escape"), tap(4, "Tab"), tap(6, "Escape"), tap(6, "Tab"), tap(8, "Tab")});
    play(k_level); // frame 0
    t->step(2);
    EXPECT_EQ(pause_state(), "paused panel x0");
    t->step(2);
    EXPECT_EQ(pause_state(), "running x1 music") << "keys are read while frozen";
    t->step(2);
    EXPECT_EQ(pause_state(), "running x1 music") << "Escape paused, Tab resumed at once";
    t->step(2);
    EXPECT_EQ(pause_state(), "paused panel x0");
}

TEST_F(MenusTest, PauseAndResumeAreIdempotentAndAHoleStopsAtItsStep) {
    boot();
    play(k_level);
    // Called twice with no frame between, to show that PauseGame sets a state rather than toggling
    // it; ResumeGame is treated the same way below.
    pause().PauseGame();
    pause().PauseGame();
    EXPECT_EQ(pause_state(), "paused panel x0");
    pause().ResumeGame();
    pause().ResumeGame();
    EXPECT_EQ(pause_state(), "running x1 music");

    // With the reference empty, pausing stops at the sound step. The flag, the panel and the
    // freeze set before it are not rolled back, and the hole is recorded as an event.
    pause().LevelSound = nullptr;
    t->world.call(pause(), *pause().class_desc().op("PauseGame"), {});
    EXPECT_TRUE(pause().isPaused);
    EXPECT_TRUE(at("Panel").active_self());
    EXPECT_EQ(time_scale(), 0.0f) << "the steps before the hole stay done";
    EXPECT_THAT(t->events(), Contains("missing Pause/PauseMenu.LevelSound"));
}

TEST_F(MenusTest, MainMenuCreationEndsAFrozenMutedStateAndPauseGameMutesToo) {
    boot();
    t->world.set_time_scale(0.0f);
    t->world.service<AudioService>()->set_listener_volume(0.0f);
    play(R"({ "objects": [ { "id": "Menu", "components": [ { "type": "MainMenuTavrin" } ] } ] })", 0);
    EXPECT_EQ(time_scale(), 1.0f);
    EXPECT_EQ(volume(), 1.0f);
    // Here the sound goes off through the listener volume, whereas pause_state follows the Music
    // object being switched off.
    get<MainMenuTavrin>("Menu").PauseGame();
    EXPECT_EQ(time_scale(), 0.0f);
    EXPECT_EQ(volume(), 0.0f);
    get<MainMenuTavrin>("Menu").ResumeGame();
    EXPECT_EQ(volume(), 1.0f);
}

TEST_F(MenusTest, TheVolumeSliderStartsFromTheStoreAndAppliesItOnlyWhenItDiffers) {
    const std::string menu = R"({ "objects": [
        { "id": "Menu", "components": [ { "type": "MainMenuTavrin" }, { "type": "SetVolume", "slider": "@Volume/Slider" } ] },
        { "id": "Volume", "components": [ { "type": "Slider", "value": 0.75,
            "onValueChanged": [ { "call": "@Menu/SetVolume", "method": "SetLevel" } ] } ] } ] })";
    struct Case {
        const char* what;
        float stored; // < 0: nothing stored
        float slider;
        float listener;
    };
    // The settings file outlives each boot, so the case with nothing stored has to come first.
    // There the slider does not move, SetLevel is not called and the listener stays at 1. A stored
    // 0.3 moves it from 0.75, and the change event passes 0.3 on. A stored 0 counts as a real
    // value, not as nothing stored.
    for (const Case c : {Case{"nothing stored, slider already at 0.75", -1, 0.75f, 1.0f},
                         Case{"stored 0.3", 0.3f, 0.3f, 0.3f}, Case{"stored 0", 0.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.what);
        boot();
        if (c.stored >= 0) store().set_float("MusicVolume", c.stored);
        play(menu, 0);
        EXPECT_FLOAT_EQ(get<Slider>("Volume").value, c.slider);
        EXPECT_FLOAT_EQ(volume(), c.listener);
    }
    // A drag stores the value and sets the listener to it unchanged.
    ASSERT_TRUE(get<Slider>("Volume").drag_to(0.4f));
    // The last case's world is still up with its slider at 0, so 0.4 is a change and reaches
    // SetLevel through onValueChanged.
    EXPECT_FLOAT_EQ(store().get_float("MusicVolume", 0), 0.4f);
    EXPECT_FLOAT_EQ(volume(), 0.4f);
}

TEST_F(MenusTest, SmallSwitchesLinksAndQuit) {
    boot();
    t->world.set_time_scale(0.0f);
    InputLayer& input = *t->world.service<InputLayer>();
    input.set_cursor_locked(true); // as a level's look rig leaves it
    input.set_cursor_visible(false);
    play(R"({ "objects": [
        { "id": "A", "components": [ { "type": "TimeScale" }, { "type": "mouseUnlock" },
            { "type": "VolumeValueChange" }, { "type": "MoreAndroidGames" }, { "type": "MoreGames" },
            { "type": "ApplicationManager" } ] } ] })");
    EXPECT_EQ(time_scale(), 1.0f);
    EXPECT_FALSE(input.cursor_locked());
    EXPECT_TRUE(input.cursor_visible());

    get<VolumeValueChange>("A").SetVolume(0.6f);
    EXPECT_FLOAT_EQ(get<VolumeValueChange>("A").musicVolume, 0.6f);
    EXPECT_FLOAT_EQ(volume(), 0.6f);
    // Unlike the slider's SetLevel, this SetVolume changes the listener and its own field but
    // stores nothing.
    EXPECT_FALSE(store().has_key("MusicVolume"));

    get<MoreAndroidGames>("A").OpenLink();
    get<MoreGames>("A").OpenLink();
    get<ApplicationManager>("A").Quit();
    // Keeps only the link and quit events, in their order, so that others such as volume changes
    // do not matter.
    std::vector<std::string> tail;
    for (const std::string& e : t->events())
        if (e.starts_with("open") || e == "quit") tail.push_back(e);
    EXPECT_THAT(tail, ElementsAre("open https://store.example.com/developer/fieldops",
                                  "open https://games.example.com/more", "quit"));
}

TEST_F(MenusTest, PlayAnimRestoresTimeBeforeItsFirstFrame) {
    boot();
    t->world.set_time_scale(0.0f);
    // Loaded directly because play would also run the first frame, and creation could then not be
    // told apart from it.
    const LoadResult r = t->load_text(R"({ "objects": [ { "id": "A", "components": [ { "type": "PlayAnim" } ] } ] })");
    ASSERT_TRUE(r.problems.empty());
    EXPECT_EQ(time_scale(), 0.0f) << "not on creation";
    t->step();
    EXPECT_EQ(time_scale(), 1.0f);
}

} // namespace
} // namespace fieldops::testing
