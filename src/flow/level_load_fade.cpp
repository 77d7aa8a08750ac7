/*
 * Runs the overlay's fades and decides what a fade-out leads to. Starting the level fetches the
 * overlay and clears it from black; dying and restarting from the menu both go through the same
 * fade-out, which calls SendRestart before its first step. There isPaused picks the outcome: while
 * it is false the menu is shown and time is frozen, and once it is set the next fade-out reloads
 * the scene.
 */
#include "flow/level_load_fade.hpp"

#include "flow/flow_switches.hpp"
#include "host/core/clock.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/ui/picture.hpp"

#include <algorithm>

namespace fieldops {

namespace {

const Color k_black{0.0f, 0.0f, 0.0f, 1.0f};

float alpha_of(float fraction) { return std::clamp(fraction, 0.0f, 1.0f); }

} // namespace

void LevelLoadFade::player_started() {
    // Both pointers must be set before the fade below, which reaches the overlay and its picture
    // through them.
    LevelLoadFadeobj = &owner();
    fadeImage = owner().get_component<Picture>();
    FadeAndLoadLevel(k_black, 1.5f, true);
}

void LevelLoadFade::player_died() {
    // FadeAndLoadLevel leaves a running fade going, so a fade-in still under way would keep
    // writing its own alpha and hide the overlay at its end.
    stop_all_routines();
    FadeAndLoadLevel(k_black, 1.2f, false);
}

void LevelLoadFade::restart_from_menu() {
    // Time was frozen by the first SendRestart; it runs again before the second fade-out, which
    // finds isPaused set and reloads.
    world().set_time_scale(1.0f);
    stop_all_routines();
    FadeAndLoadLevel(k_black, 1.2f, false);
}

void LevelLoadFade::FadeAndLoadLevel(Color color, float fadeLength, bool fadeIn) {
    need(LevelLoadFadeobj).set_layer(k_overlay_layer);
    need(fadeImage).set_color(color);
    need(LevelLoadFadeobj).set_active(true);
    if (fadeIn) {
        start_routine("DoFadeIn", DoFadeIn(fadeLength));
    } else {
        start_routine("DoFadeOut", DoFadeOut(fadeLength));
    }
}

Routine LevelLoadFade::DoFadeIn(float fadeLength) {
    float t = 0.0f;
    while (t < fadeLength) {
        // The screen holds black for the level's first moments, then clears over the fade's length.
        if (clock().time_since_load() > k_black_hold) {
            Color c = need(fadeImage).color;
            t += frame_time();
            // Alpha falls from 1 to 0: with a length of 1.5 and t at 0.3 it is (0.3 - 1.5) / -1.5
            // = 0.8. The clamp catches the last step, where t may pass the length.
            c.a = fadeLength == 0.0f ? 0.0f : alpha_of((t - fadeLength) / (0.0f - fadeLength));
            need(fadeImage).set_color(c);
        }
        co_await next_frame();
    }
    need(LevelLoadFadeobj).set_active(false);
}

Routine LevelLoadFade::DoFadeOut(float fadeLength) {
    // FadeAndLoadLevel left the picture opaque; the alpha is cleared here, while the copy keeps
    // the colour for the steps below.
    Color c = need(fadeImage).color;
    const Color from = c;
    c.a = 0.0f;
    need(fadeImage).set_color(c);
    SendRestart();
    // On the first fade-out of a scene the game is frozen from here on, and the overlay stays clear.
    float t = 0.0f;
    while (t < fadeLength) {
        t += frame_time();
        const float a = fadeLength == 0.0f ? 0.0f : alpha_of(t / fadeLength);
        need(fadeImage).set_color(Color{from.r, from.g, from.b, a});
        co_await next_frame();
    }
    co_await wait(1.0f);
    need(LevelLoadFadeobj).set_active(false);
}

void LevelLoadFade::SendRestart() {
    if (isPaused) {
        RetGame();
        return;
    }
    isPaused = true;
    need(restartMenu).set_active(true);
    world().set_time_scale(0.0f);
}

void LevelLoadFade::RetGame() { reload_active_scene(world()); }

void LevelLoadFade::muteMusic() {
    need(levelMusic).set_active(false);
    log("Muting music");
}

void LevelLoadFade::unMuteMusic() {
    need(levelMusic).set_active(true);
    log("Unmuting music");
}

void LevelLoadFade::describe(ClassInfo<LevelLoadFade>& c) {
    c.field("restartMenu", &LevelLoadFade::restartMenu)
        .field("isPaused", &LevelLoadFade::isPaused)
        .field("levelMusic", &LevelLoadFade::levelMusic)
        .field("LevelLoadFadeobj", &LevelLoadFade::LevelLoadFadeobj)
        .field("fadeImage", &LevelLoadFade::fadeImage)
        .op("SendRestart", &LevelLoadFade::SendRestart)
        .op("RetGame", &LevelLoadFade::RetGame)
        .op("muteMusic", &LevelLoadFade::muteMusic)
        .op("unMuteMusic", &LevelLoadFade::unMuteMusic);
}

} // namespace fieldops
