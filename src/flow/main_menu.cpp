/*
 * Menu components that act once at creation or start, or pass a button press to a world-wide
 * helper. Time scale and listener volume are set on the world rather than on a component, which is
 * why the menu resets both when it is created.
 */
#include "flow/main_menu.hpp"

#include "flow/flow_switches.hpp"
#include "host/ads/ad_broker.hpp"
#include "host/core/world.hpp"

namespace fieldops {

void MainMenuTavrin::on_create() {
    // A world with no broker service runs without advertising.
    if (AdBroker* ads = world().service<AdBroker>()) ads->initialize();
    set_listener_volume(world(), 1.0f);
    world().set_time_scale(1.0f);
}

void MainMenuTavrin::QuitGame() { quit_game(world()); }

void MainMenuTavrin::PauseGame() {
    set_listener_volume(world(), 0.0f);
    world().set_time_scale(0.0f);
}

void MainMenuTavrin::ResumeGame() {
    set_listener_volume(world(), 1.0f);
    world().set_time_scale(1.0f);
}

void MainMenuTavrin::describe(ClassInfo<MainMenuTavrin>& c) {
    c.op("QuitGame", &MainMenuTavrin::QuitGame)
        .op("PauseGame", &MainMenuTavrin::PauseGame)
        .op("ResumeGame", &MainMenuTavrin::ResumeGame);
}

void TimeScale::on_create() { world().set_time_scale(1.0f); }

void PlayAnim::on_start() { world().set_time_scale(1.0f); }

void mouseUnlock::on_start() { set_cursor_free(world()); }

void ApplicationManager::Quit() { quit_game(world()); }

void ApplicationManager::describe(ClassInfo<ApplicationManager>& c) { c.op("Quit", &ApplicationManager::Quit); }

template <const char* LinkKey> void OutboundLink<LinkKey>::OpenLink() { open_link(world(), LinkKey); }

// The template's body lives in this file alone, so each link key needs its instantiation here for
// other files to link against.
template class OutboundLink<k_store_page_link>;
template class OutboundLink<k_more_games_link>;

} // namespace fieldops
