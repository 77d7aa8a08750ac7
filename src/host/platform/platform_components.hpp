#pragma once

namespace fieldops {

class Registry;

// The platform service has no components of its own; the list exists so every service wires the same way.
void register_platform_components(Registry& registry);

} // namespace fieldops
