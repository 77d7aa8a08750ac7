#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The mission-failed panel: frees the cursor and keeps the game frozen every frame while shown.
class MissionFailedNew final : public Component {
public:
    bool isPaused = false;

    void replayLevel(); // the time scale stays 0 for the reloaded scene to reset
    void mainMenu();
    static void describe(ClassInfo<MissionFailedNew>& c);

protected:
    void on_create() override;
    void update() override;
};

} // namespace fieldops
