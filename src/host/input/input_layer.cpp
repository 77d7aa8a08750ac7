/*
 * Forwards each read to the world's input layer, looked up afresh every time, so callers need no
 * null check of their own.
 */
#include "host/input/input_layer.hpp"

#include "host/core/world.hpp"

namespace fieldops {

bool button_held(const World& world, std::string_view name) {
    const InputLayer* input = world.service<InputLayer>();
    return input != nullptr && input->button_held(name);
}

bool key_down(const World& world, Key key) {
    const InputLayer* input = world.service<InputLayer>();
    return input != nullptr && input->key_down(key);
}

} // namespace fieldops
