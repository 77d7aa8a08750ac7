#pragma once

namespace fieldops {

class Registry;

// Every component class of the UI service the content can name.
void register_ui_components(Registry& registry);

} // namespace fieldops
