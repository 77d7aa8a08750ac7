/*
 * Holds the world frozen while the failed panel updates, and leaves by reloading the level or
 * loading the main menu.
 */
#include "flow/mission_failed.hpp"

#include "flow/flow_switches.hpp"
#include "host/core/world.hpp"

namespace fieldops {

void MissionFailedNew::on_create() { set_cursor_free(world()); }

void MissionFailedNew::update() {
    isPaused = true;
    // Written each frame, so a reset to 1 by another component lasts no longer than the next
    // update.
    world().set_time_scale(0.0f);
}

void MissionFailedNew::replayLevel() { reload_active_scene(world()); }

void MissionFailedNew::mainMenu() {
    world().set_time_scale(1.0f);
    world().load_scene(k_main_menu_scene);
}

void MissionFailedNew::describe(ClassInfo<MissionFailedNew>& c) {
    c.field("isPaused", &MissionFailedNew::isPaused)
        .op("replayLevel", &MissionFailedNew::replayLevel)
        .op("mainMenu", &MissionFailedNew::mainMenu);
}

} // namespace fieldops
