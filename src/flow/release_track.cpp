/*
 * Moves a track's progress between its class-wide copy and the settings store, which may be
 * absent.
 */
#include "flow/release_track.hpp"

#include "host/core/component.hpp"
#include "host/core/world.hpp"
#include "host/store/settings_store.hpp"

namespace fieldops {

void refresh_copy(const Component& c, const Track& track, int& copy) {
    const SettingsStore* store = c.world().service<SettingsStore>();
    if (store == nullptr || !store->has_key(track.key)) return;
    copy = store->get_int(track.key, copy);
}

void release_level(const Component& c, const Track& track, int& copy, int level) {
    // With a copy of 16, level 15 is ignored, while 16 and 17 are written. Without a store the
    // copy still rises, for this run only.
    if (level < copy) return;
    copy = level;
    if (SettingsStore* store = c.world().service<SettingsStore>()) store->set_int(track.key, level);
}

} // namespace fieldops
