/*
 * Carries out the flow components' game-wide effects by looking up the responsible service in the
 * world on each call, so no service pointer is kept here. A missing service usually means the call
 * does nothing, but quitting has a fallback and a missing button throws.
 */
#include "flow/flow_switches.hpp"

#include "host/audio/audio_service.hpp"
#include "host/core/missing_reference.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/platform/platform.hpp"
#include "host/store/settings_store.hpp"
#include "host/ui/push_button.hpp"

namespace fieldops {

void set_listener_volume(World& world, float volume) {
    if (AudioService* audio = world.service<AudioService>()) audio->set_listener_volume(volume);
}

void set_cursor_free(World& world) {
    if (InputLayer* input = world.service<InputLayer>()) {
        input->set_cursor_locked(false);
        input->set_cursor_visible(true);
    }
}

void reload_active_scene(World& world) { world.load_scene(world.active_scene_index()); }

// With a platform installed the request goes to it alone; world.quit() is called only when there
// is none.
void quit_game(World& world) {
    if (Platform* platform = world.service<Platform>()) {
        platform->quit();
    } else {
        world.quit();
    }
}

void open_link(World& world, std::string_view key) {
    if (Platform* platform = world.service<Platform>()) platform->open_address(key);
}

// Acts on the store alone: class-wide copies such as releasedLevelStatic are not reset here.
void delete_stored_keys(World& world) {
    if (SettingsStore* store = world.service<SettingsStore>()) store->delete_all();
}

void set_button_interactable(SceneObject& object, bool interactable) {
    PushButton* button = object.get_component<PushButton>();
    if (button == nullptr) throw MissingReference(object.path() + "/PushButton");
    button->set_interactable(interactable);
}

} // namespace fieldops
