#pragma once

namespace fieldops {

class Registry;

// Every component class of the input service the content can name (none yet: input is read, not placed).
void register_input_components(Registry& registry);

} // namespace fieldops
