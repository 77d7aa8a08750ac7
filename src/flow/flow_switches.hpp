#pragma once

#include <string_view>

namespace fieldops {

class World;

// The process-wide switches and scene changes the flow components throw. A run without the service a switch
// needs (a test world without audio) skips that switch.
void set_listener_volume(World& world, float volume);
void set_cursor_free(World& world);
void reload_active_scene(World& world);
void quit_game(World& world);

inline constexpr std::string_view k_main_menu_scene = "level0";
inline constexpr std::string_view k_mission_menu_scene = "MenuLevel";

} // namespace fieldops
