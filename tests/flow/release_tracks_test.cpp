#include "flow_test_world.hpp"

#include "flow/button_settings.hpp"
#include "flow/fade_exit.hpp"
#include "flow/level_end_panel.hpp"
#include "flow/level_select.hpp"
#include "host/ui/picture.hpp"
#include "host/ui/push_button.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

// One level-select button of each track at the track's first level and the next, with the three
// ButtonSettings classes present so that stored progress refreshes their copies before the buttons decide.
std::string select_menu() {
    std::string objects = R"({ "id": "Settings", "components": [ { "type": "ButtonSettings" },
        { "type": "ButtonSettings1" }, { "type": "ButtonSettings2" } ] })";
    const struct {
        const char* type;
        const char* level_field;
        const char* image_field;
        int level;
    } buttons[] = {
        {"LevelManagerUnlocked", "Level", "Image", 1},        {"LevelManagerUnlocked", "Level", "Image", 2},
        {"LevelManagerUnlocked1", "LevelNew", "Image1", 16},  {"LevelManagerUnlocked1", "LevelNew", "Image1", 17},
        {"LevelManagerUnlocked1", "LevelNew", "Image1", 18},  {"LevelManagerUnlocked1", "LevelNew", "Image1", 19},
        {"LevelManagerUnlocked2", "LevelNew2", "Image2", 21}, {"LevelManagerUnlocked2", "LevelNew2", "Image2", 22}};
    for (const auto& b : buttons) {
        const std::string id = "L" + std::to_string(b.level);
        objects += R"(, { "id": ")" + id + R"(", "components": [ { "type": "PushButton" }, { "type": ")" + b.type +
                   R"(", ")" + b.level_field + R"(": )" + std::to_string(b.level) + R"(, ")" + b.image_field +
                   R"(": "@)" + id + R"(Lock/Picture" } ] }, { "id": ")" + id +
                   R"(Lock", "components": [ { "type": "Picture" } ] })";
    }
    return R"({ "objects": [ )" + objects + " ] }";
}

class ReleaseTracksTest : public FlowTest {
protected:
    // "open" or "locked" for a button, checking that the button and its lock picture agree.
    std::string state(int level) {
        const std::string id = "L" + std::to_string(level);
        const bool interactable = get<PushButton>(id).interactable;
        const bool lock_shown = get<Picture>(id + "Lock").enabled();
        EXPECT_NE(interactable, lock_shown) << id;
        return interactable ? "open" : "locked";
    }
    std::vector<std::string> states() {
        std::vector<std::string> out;
        for (int level : {1, 2, 16, 17, 18, 19, 21, 22}) out.push_back(std::to_string(level) + " " + state(level));
        return out;
    }
};

using ::testing::ElementsAre;

TEST_F(ReleaseTracksTest, LocksFollowTheStoredTracks) {
    boot();
    play(select_menu(), 1);
    EXPECT_THAT(states(), ElementsAre("1 open", "2 locked", "16 open", "17 locked", "18 locked", "19 locked", "21 open",
                                      "22 locked"));

    store().set_int("Level", 2);
    store().set_int("LevelNew", 18);
    store().set_int("LevelNew2", 22);
    boot(); // a new run with that store
    play(select_menu(), 1);
    EXPECT_THAT(states(),
                ElementsAre("1 open", "2 open", "16 open", "17 open", "18 open", "19 locked", "21 open", "22 open"));
}

TEST_F(ReleaseTracksTest, MaxOnlyRuleAgainstTheClassCopy) {
    struct Case {
        int released;
        int stored_after;
        int copy_after;
    };
    // The store is lowered behind the copy's back after the refresh, so that every write shows.
    for (const Case c : {Case{3, 1, 5}, Case{5, 5, 5}, Case{6, 6, 6}}) {
        SCOPED_TRACE(c.released);
        boot();
        store().set_int("Level", 5);
        play(R"({ "objects": [ { "id": "Next", "components": [ { "type": "ButtonSettings", "releasedLevel": )" +
             std::to_string(c.released) + R"(, "nextLevel": "LevelB" } ] } ] })");
        ASSERT_EQ(ButtonSettings::releasedLevelStatic, 5) << "refreshed on creation";
        store().set_int("Level", 1);
        get<ButtonSettings>("Next").ButtonNextLevel();
        // An equal level is written again; a lower one touches nothing, and the store is not read.
        EXPECT_EQ(store().get_int("Level", 0), c.stored_after);
        EXPECT_EQ(ButtonSettings::releasedLevelStatic, c.copy_after);
        t->step();
        EXPECT_EQ(scene(), "LevelB") << "the load comes first and still happens";
    }
}

TEST_F(ReleaseTracksTest, StaleCopiesOfOneTrackInOtherClassesCanLowerTheStore) {
    boot();
    store().set_int("Level", 2);
    play(R"({ "objects": [
        { "id": "Next", "components": [ { "type": "ButtonSettings", "releasedLevel": 3, "nextLevel": "LevelB" } ] },
        { "id": "Panel", "active": false, "components": [ { "type": "LevelEndNextMM", "releasedLevel": 5 } ] } ] })");
    at("Panel").set_active(true); // created now: its copy refreshes to 2
    t->step();
    EXPECT_EQ(store().get_int("Level", 0), 5);
    EXPECT_EQ(LevelEndNextMM::releasedLevelStatic, 5);
    EXPECT_EQ(ButtonSettings::releasedLevelStatic, 2) << "separate copies of one track";

    get<ButtonSettings>("Next").ButtonNextLevel(); // 3 is not below its copy of 2
    EXPECT_EQ(store().get_int("Level", 0), 3);
    EXPECT_EQ(ButtonSettings::releasedLevelStatic, 3);
}

TEST_F(ReleaseTracksTest, ThePKeyWipesTheStoreButKeepsDecidedStatesAndRaisedCopies) {
    boot();
    store().set_int("LevelNew", 18);
    store().set_float("MusicVolume", 0.2f);
    boot({tap(1, "P")});
    t->step(); // frame 0: nothing loaded yet
    play(select_menu(), 1);
    EXPECT_FALSE(store().has_key("LevelNew"));
    EXPECT_FALSE(store().has_key("MusicVolume"));
    EXPECT_EQ(state(18), "open") << "decided from the copy refreshed before the wipe";
    EXPECT_EQ(state(19), "locked");

    // Later scenes of the same run find no key, so the copies keep their raised values.
    play(select_menu(), 1);
    EXPECT_EQ(ButtonSettings1::releasedLevelStatic, 18);
    EXPECT_EQ(state(18), "open");
    // A new run starts from the defaults.
    boot();
    play(select_menu(), 1);
    EXPECT_EQ(state(17), "locked");
}

TEST_F(ReleaseTracksTest, ALockedButtonIgnoresClicksButItsOperationStillLoads) {
    boot();
    play(select_menu(), 1);
    ASSERT_EQ(state(17), "locked");
    EXPECT_FALSE(get<PushButton>("L17").click());
    get<LevelManagerUnlocked1>("L17").LevelSelect("LevelA");
    EXPECT_EQ(get<LevelManagerUnlocked1>("L17").LevelString, "LevelA");
    t->step();
    EXPECT_EQ(scene(), "LevelA");
}

TEST_F(ReleaseTracksTest, ExitsReleaseOnTheirOwnCopies) {
    boot();
    store().set_int("Level", 4);
    play(R"({ "objects": [
        { "id": "Fader", "components": [ { "type": "StateMachine", "controller": "anim:fade" } ] },
        { "id": "Auto", "active": false, "components": [ { "type": "EndAutoUnlockLevel", "releasedLevel": 3,
          "animator": "@Fader/StateMachine" } ] },
        { "id": "New", "components": [ { "type": "EndUnlockLevelNew", "animator": "@Fader/StateMachine" } ] } ] })");
    at("Auto").set_active(true);
    t->step();
    EXPECT_EQ(EndAutoUnlockLevel::releasedLevelStatic, 4);
    EXPECT_EQ(EndUnlockLevel::releasedLevelStatic, 1) << "never created here";
    EXPECT_EQ(store().get_int("Level", 0), 4) << "3 is below the copy";
}

// A select button on an object without a PushButton stops its lock decision at the button, before the lock
// picture: a locked level's lock stays hidden and an open one's stays shown.
TEST_F(ReleaseTracksTest, ASelectButtonWithoutItsPushButtonStopsBeforeTheLockPicture) {
    struct Case {
        int level;
        bool lock_shown_before;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        boot();
        play(R"({ "objects": [
            { "id": "Select", "components": [ { "type": "LevelManagerUnlocked", "Level": )" +
                 std::to_string(c.level) + R"(, "Image": "@Lock/Picture" } ] },
            { "id": "Lock", "components": [ { "type": "Picture", "enabled": )" +
                 (c.lock_shown_before ? "true" : "false") + R"( } ] } ] })",
             1);
        EXPECT_EQ(get<Picture>("Lock").enabled(), c.lock_shown_before) << "level " << c.level;
        EXPECT_THAT(t->events(), ::testing::Contains("missing Select/PushButton")) << "level " << c.level;
    }
}

// The mission menu's second page, opened by its next-slide button: a button of one track's level select
// (type, its level field, its lock field) on a page of its own, with progress stored on every track.
std::string paged_menu(const std::string& type, const std::string& level_field, const std::string& image_field) {
    return R"({ "objects": [
        { "id": "Slide1" }, { "id": "Slide2", "active": false },
        { "id": "Page1", "children": [ { "id": "Next", "components": [
            { "type": "PushButton", "onClick": [ { "call": "@Next/NextSlideButton", "method": "ButtonNextSlide" } ] },
            { "type": "NextSlideButton", "slideImage": "@Slide1", "slide2Image": "@Slide2",
              "nextSlideLevel": "@Page2", "oldSlideLevel": "@Page1" } ] } ] },
        { "id": "Page2", "active": false, "children": [
            { "id": "Button", "components": [ { "type": "PushButton" }, { "type": ")" +
           type + R"(", ")" + level_field + R"(": 1, ")" + image_field + R"(": "@Lock/Picture" } ] },
            { "id": "Lock", "components": [ { "type": "Picture" } ] } ] } ] })";
}

TEST_F(ReleaseTracksTest, PressingPAsTheSecondPageOpensWipesTheStoreAndNothingElseDoes) {
    constexpr long long k_opens = 5; // the frame the next-slide button is clicked
    struct Case {
        const char* what;
        const char* type;
        const char* level_field;
        const char* image_field;
        std::vector<InputEvent> keys;
        bool wipes;
    };
    const Case cases[] = {
        {"P goes down as the page opens", "LevelManagerUnlocked1", "LevelNew", "Image1", {tap(k_opens, "P")}, true},
        {"P held since before", "LevelManagerUnlocked1", "LevelNew", "Image1", {press(k_opens - 2, "P")}, false},
        {"P the frame before", "LevelManagerUnlocked1", "LevelNew", "Image1", {tap(k_opens - 1, "P")}, false},
        {"P the frame after", "LevelManagerUnlocked1", "LevelNew", "Image1", {tap(k_opens + 1, "P")}, false},
        {"another key", "LevelManagerUnlocked1", "LevelNew", "Image1", {tap(k_opens, "U")}, false},
        {"the Level track's page", "LevelManagerUnlocked", "Level", "Image", {tap(k_opens, "P")}, false},
        {"the LevelNew2 track's page", "LevelManagerUnlocked2", "LevelNew2", "Image2", {tap(k_opens, "P")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        for (const char* key : {"Level", "LevelNew", "LevelNew2"}) store().set_int(key, 2);
        store().set_float("MusicVolume", 0.2f);
        std::vector<InputEvent> input = c.keys;
        input.push_back({k_opens, std::nullopt, "click", "Page1/Next", {}});
        boot(input);
        play(paged_menu(c.type, c.level_field, c.image_field), 1); // frame 0
        t->step(static_cast<int>(k_opens) + 3);
        ASSERT_TRUE(at("Page2").active_self());
        for (const char* key : {"Level", "LevelNew", "LevelNew2", "MusicVolume"})
            EXPECT_EQ(store().has_key(key), !c.wipes) << key;
    }
}

} // namespace
} // namespace fieldops::testing
