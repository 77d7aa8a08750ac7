#pragma once

#include <string_view>

namespace fieldops {

class SceneObject;
class World;

// The process-wide switches and scene changes the flow components throw. A run without the service a switch
// needs (a test world without audio) skips that switch.
void set_listener_volume(World& world, float volume);
void set_cursor_free(World& world);
void reload_active_scene(World& world);
void quit_game(World& world);
void open_link(World& world, std::string_view key);
void delete_stored_keys(World& world);
// The interactable flag of the PushButton on an object. An object without one ends the operation there, as
// an unset reference does (a trace run prints "missing PATH/PushButton").
void set_button_interactable(SceneObject& object, bool interactable);

inline constexpr std::string_view k_main_menu_scene = "level0";
inline constexpr std::string_view k_mission_menu_scene = "MenuLevel";

} // namespace fieldops
