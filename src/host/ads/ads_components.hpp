#pragma once

namespace fieldops {

class Registry;

// The advertising service has no components of its own; the list exists so every service wires the same way.
void register_ads_components(Registry& registry);

} // namespace fieldops
