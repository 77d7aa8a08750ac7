#pragma once

namespace fieldops {

class Registry;

// The store has no components: game code reaches it through world().service<SettingsStore>(). The list
// exists so that every service is wired the same way.
void register_store_components(Registry& registry);

} // namespace fieldops
