/*
 * Pauses and resumes a level by switching the panel, the time scale and the level's sound object
 * together, with isPaused as the record of which state holds. Keys go through toggle, while
 * buttons can call PauseGame and ResumeGame directly; both set the flag themselves, so the next
 * key press still does the opposite.
 */
#include "flow/pause_menu.hpp"

#include "flow/flow_switches.hpp"
#include "host/ads/ad_broker.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"

namespace fieldops {

void PauseMenu::on_create() {
    ShowAds();
    set_listener_volume(world(), 1.0f);
    world().set_time_scale(1.0f);
}

void PauseMenu::ShowAds() {
    if (AdBroker* ads = world().service<AdBroker>()) ads->show_interstitial();
}

void PauseMenu::update() {
    const InputLayer* input = world().service<InputLayer>();
    if (input == nullptr) return;
    // Tab is judged on what Escape left: both in one frame pause and resume at once.
    if (input->key_down(Key::Escape)) toggle();
    if (input->key_down(Key::Tab)) toggle();
}

void PauseMenu::toggle() {
    if (isPaused) {
        ResumeGame();
    } else {
        PauseGame();
    }
}

void PauseMenu::PauseGame() {
    isPaused = true;
    need(pauseMenu).set_active(true);
    world().set_time_scale(0.0f);
    // Sound stops with its object; the listener volume is left alone, unlike in the main menu's
    // pause.
    need(LevelSound).set_active(false);
}

void PauseMenu::ResumeGame() {
    isPaused = false;
    need(LevelSound).set_active(true);
    need(pauseMenu).set_active(false);
    world().set_time_scale(1.0f);
}

// Time is not restored here: called while paused, the scale is still 0 when the load is requested,
// and the scene that follows has to reset it.
void PauseMenu::MainMenu() { world().load_scene(k_main_menu_scene); }

void PauseMenu::replayLevel() { reload_active_scene(world()); }

void PauseMenu::describe(ClassInfo<PauseMenu>& c) {
    c.field("pauseMenu", &PauseMenu::pauseMenu)
        .field("isPaused", &PauseMenu::isPaused)
        .field("LevelSound", &PauseMenu::LevelSound)
        .op("ShowAds", &PauseMenu::ShowAds)
        .op("PauseGame", &PauseMenu::PauseGame)
        .op("ResumeGame", &PauseMenu::ResumeGame)
        .op("MainMenu", &PauseMenu::MainMenu)
        .op("replayLevel", &PauseMenu::replayLevel);
}

} // namespace fieldops
