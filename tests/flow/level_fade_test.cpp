#include "flow_test_world.hpp"

#include "flow/level_load_fade.hpp"
#include "host/ui/picture.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

// The overlay carries the fade; the player's status hands it its own object and picture.
const char* const k_level = R"({ "objects": [
    { "id": "Overlay", "components": [ { "type": "Picture", "color": [1, 1, 1, 0] },
        { "type": "LevelLoadFade", "restartMenu": "@Restart", "levelMusic": "@Music" } ] },
    { "id": "Restart", "active": false },
    { "id": "Music" } ] })";

class LevelFadeTest : public FlowTest {
protected:
    LevelLoadFade& fade() { return get<LevelLoadFade>("Overlay"); }
    float alpha() { return get<Picture>("Overlay").color.a; }
    bool overlay_shown() { return at("Overlay").active_self(); }
};

TEST_F(LevelFadeTest, FadeInHoldsBlackThenClearsOverItsLength) {
    boot();
    const LoadResult r = t->load_text(k_level, "LevelB", 3);
    ASSERT_TRUE(r.problems.empty());
    fade().player_started(); // before the level's first frame, as the player's status starts
    EXPECT_EQ(at("Overlay").layer(), 14);
    EXPECT_EQ(get<Picture>("Overlay").color, (Color{0, 0, 0, 1}));

    // 1/60 s frames: black while no more than 0.8 s have passed since the load.
    std::vector<float> alphas;
    while (overlay_shown() && alphas.size() < 400) {
        t->step();
        alphas.push_back(alpha());
    }
    const float dt = 1.0f / 60.0f;
    const auto first_clear = static_cast<std::size_t>(
        std::find_if(alphas.begin(), alphas.end(), [](float a) { return a < 1.0f; }) - alphas.begin());
    EXPECT_NEAR(static_cast<float>(first_clear) * dt, 0.8f, 1.5f * dt);
    // Then linear: one frame's share of 1.5 s per frame, down to 0, and the overlay goes on the step after.
    // The first frame takes no time: the last sample is size - 1 frames in.
    EXPECT_NEAR(alphas[first_clear + 30], 1.0f - 31.0f * dt / 1.5f, 1e-3f);
    EXPECT_NEAR(static_cast<float>(alphas.size() - 1) * dt, 0.8f + 1.5f, 3.0f * dt);
    EXPECT_FALSE(overlay_shown());
}

TEST_F(LevelFadeTest, AZeroLengthFadeInEndsInsideTheCall) {
    boot();
    play(k_level);
    fade().LevelLoadFadeobj = &at("Overlay");
    fade().fadeImage = &get<Picture>("Overlay");
    fade().FadeAndLoadLevel(Color{0, 0, 0, 1}, 0.0f, true);
    EXPECT_FALSE(overlay_shown());
}

TEST_F(LevelFadeTest, DeathShowsTheRestartMenuFrozenOverAClearOverlay) {
    boot();
    play(k_level);
    fade().player_started();
    t->step(10);
    fade().player_died(); // cuts the fade-in
    EXPECT_TRUE(at("Restart").active_self());
    EXPECT_TRUE(fade().isPaused);
    EXPECT_EQ(time_scale(), 0.0f);
    // Its first step ran inside the call with that frame's time; from then on it stands still while frozen.
    const float first = alpha();
    EXPECT_LT(first, 0.02f);
    t->step(120);
    EXPECT_TRUE(overlay_shown());
    EXPECT_EQ(alpha(), first);

    // Unfrozen without a reload, the overlay darkens over 1.2 s, stays a second and goes.
    t->world.set_time_scale(1.0f);
    t->step(36);
    EXPECT_NEAR(alpha(), 0.5f, 0.03f);
    t->step(36 + 60 + 2);
    EXPECT_FALSE(overlay_shown());
    EXPECT_NE(t->world.find_path("Overlay"), nullptr) << "no reload";
}

TEST_F(LevelFadeTest, SendRestartShowsTheMenuThenReloads) {
    boot();
    play(k_level);
    fade().SendRestart();
    EXPECT_TRUE(at("Restart").active_self());
    EXPECT_EQ(time_scale(), 0.0f);
    t->step();
    EXPECT_TRUE(fade().isPaused) << "no reload yet";
    fade().SendRestart();
    t->step();
    // The level by its build index, as its file has it.
    EXPECT_EQ(t->world.find_path("Overlay"), nullptr);
    EXPECT_NE(t->world.find_path("Pause"), nullptr);
    EXPECT_EQ(time_scale(), 1.0f) << "LevelA's pause menu resets it";
}

TEST_F(LevelFadeTest, ARestartFromTheFrameworksMenuAfterTheRestartMenuReloadsAtOnce) {
    boot();
    play(k_level);
    fade().player_started();
    fade().SendRestart();
    fade().restart_from_menu();
    EXPECT_EQ(time_scale(), 1.0f);
    t->step();
    EXPECT_NE(t->world.find_path("Pause"), nullptr) << "reloaded";
}

TEST_F(LevelFadeTest, MusicSwitchesByMessageWithTheirLogLines) {
    boot();
    play(k_level);
    t->world.send_message(at("Overlay"), "muteMusic");
    EXPECT_FALSE(at("Music").active_self());
    t->world.send_message(at("Overlay"), "unMuteMusic");
    EXPECT_TRUE(at("Music").active_self());
    EXPECT_THAT(t->log(), ::testing::ElementsAre("Muting music", "Unmuting music"));
}

// The player's death and a restart from the framework's menu stop the fade-in still clearing the screen:
// once time runs again only the fade-out writes the overlay, which darkens and stays its second.
TEST_F(LevelFadeTest, DeathAndRestartCutTheFadeInStillRunning) {
    const struct {
        const char* what;
        const char* op;
        Arg arg;
    } cases[] = {{"death", "ApplyDamage", Arg{100.0f}}, {"restart", "RestartMap", Arg{}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        play(R"({ "objects": [
            { "id": "Player", "components": [ { "type": "PlayerStatus" } ] },
            { "id": "Overlay", "active": false, "components": [ { "type": "Picture" },
                { "type": "LevelLoadFade", "restartMenu": "@Restart", "levelMusic": "@Music" } ] },
            { "id": "Restart", "active": false },
            { "id": "Music" } ] })");
        t->step(71); // 1.2 s in: clearing
        ASSERT_TRUE(overlay_shown());
        ASSERT_LT(alpha(), 0.9f);
        t->world.send_message(at("Player"), c.op, c.arg);
        ASSERT_EQ(time_scale(), 0.0f) << "the restart menu freezes the game";
        t->world.set_time_scale(1.0f);
        t->step(90); // 1.5 s: a fade-in left running would have cleared the screen and gone in 1.1 s
        EXPECT_TRUE(overlay_shown());
        EXPECT_EQ(alpha(), 1.0f);
        t->step(45);
        EXPECT_FALSE(overlay_shown());
    }
}

} // namespace
} // namespace fieldops::testing
