#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// A level's pause panel, toggled by Escape or Tab (read while frozen too) and by its buttons. Its creation
// requests an interstitial and restores normal time and volume.
class PauseMenu final : public Component {
public:
    SceneObject* pauseMenu = nullptr;
    bool isPaused = false;
    SceneObject* LevelSound = nullptr;

    void ShowAds();
    void PauseGame();
    void ResumeGame();
    void MainMenu();
    void replayLevel();
    static void describe(ClassInfo<PauseMenu>& c);

protected:
    void on_create() override;
    void update() override;

private:
    void toggle();
};

} // namespace fieldops
