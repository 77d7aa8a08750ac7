#pragma once

namespace fieldops {

// What the player's status drives in a level's fade and restart menu: implemented by the game's level fade,
// found by the player status in its scene.
class LevelFadeControl {
public:
    virtual ~LevelFadeControl() = default;
    // The player has started in the level: the screen fades in from black.
    virtual void player_started() = 0;
    // The player has died: the restart menu comes up over a fade-out.
    virtual void player_died() = 0;
    // The framework's own in-game menu restarts the map.
    virtual void restart_from_menu() = 0;

protected:
    LevelFadeControl() = default;
    LevelFadeControl(const LevelFadeControl&) = default;
    LevelFadeControl& operator=(const LevelFadeControl&) = default;
};

} // namespace fieldops
