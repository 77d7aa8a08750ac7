#include "flow/flow_switches.hpp"

#include "host/audio/audio_service.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/platform/platform.hpp"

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

void quit_game(World& world) {
    if (Platform* platform = world.service<Platform>()) {
        platform->quit();
    } else {
        world.quit();
    }
}

} // namespace fieldops
