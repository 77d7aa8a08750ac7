#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/framework/level_fade_control.hpp"

namespace fieldops {

class Picture;

// The level's full-screen fade overlay and its restart menu, driven by the player's status. A fade-out
// shows the restart menu at once and freezes the game, so the overlay stays clear behind the menu.
class LevelLoadFade final : public Component, public LevelFadeControl {
public:
    SceneObject* restartMenu = nullptr;
    bool isPaused = false; // the restart menu has been shown in this scene
    SceneObject* levelMusic = nullptr;
    SceneObject* LevelLoadFadeobj = nullptr; // the overlay object, this component's own
    Picture* fadeImage = nullptr;

    // Does not stop a fade already running.
    void FadeAndLoadLevel(Color color, float fadeLength, bool fadeIn);
    void SendRestart();
    void RetGame();
    void muteMusic();
    void unMuteMusic();
    static void describe(ClassInfo<LevelLoadFade>& c);

    void player_started() override;
    void player_died() override;
    void restart_from_menu() override;

    static constexpr int k_overlay_layer = 14;
    static constexpr float k_black_hold = 0.8f; // s after the scene loads before a fade-in starts clearing

private:
    Routine DoFadeIn(float fadeLength);
    Routine DoFadeOut(float fadeLength);
};

} // namespace fieldops
