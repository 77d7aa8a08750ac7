/*
 * Connects volume controls to the world's listener volume. One component reads the stored value
 * into its slider at start and saves each level it is handed; the other applies a value and
 * remembers it only in its field.
 */
#include "flow/volume.hpp"

#include "flow/flow_switches.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/world.hpp"
#include "host/store/settings_store.hpp"
#include "host/ui/slider.hpp"

namespace fieldops {

namespace {
constexpr std::string_view k_music_volume_key = "MusicVolume";
}

void SetVolume::on_start() {
    const SettingsStore* store = world().service<SettingsStore>();
    // Falls back to 0.75 with no store, and hands the same default to the lookup.
    const float stored = store != nullptr ? store->get_float(k_music_volume_key, k_default_volume) : k_default_volume;
    need(slider).set_value(stored);
}

void SetVolume::SetLevel(float sliderValue) {
    // Without a store the volume still applies but is not kept.
    if (SettingsStore* store = world().service<SettingsStore>()) store->set_float(k_music_volume_key, sliderValue);
    set_listener_volume(world(), sliderValue);
}

void SetVolume::describe(ClassInfo<SetVolume>& c) {
    c.field("mixer", &SetVolume::mixer).field("slider", &SetVolume::slider).op("SetLevel", &SetVolume::SetLevel);
}

void VolumeValueChange::SetVolume(float volume) {
    musicVolume = volume;
    set_listener_volume(world(), volume);
}

void VolumeValueChange::describe(ClassInfo<VolumeValueChange>& c) {
    c.field("audioSrc", &VolumeValueChange::audioSrc)
        .field("musicVolume", &VolumeValueChange::musicVolume)
        .op("SetVolume", &VolumeValueChange::SetVolume);
}

} // namespace fieldops
