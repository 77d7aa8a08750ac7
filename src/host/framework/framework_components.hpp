#pragma once

namespace fieldops {

class Registry;

// The first-person framework's components.
void register_framework_components(Registry& registry);

} // namespace fieldops
