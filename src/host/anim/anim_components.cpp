/*
 * Binds the animation component classes to the names content uses for them.
 */
#include "host/anim/anim_components.hpp"

#include "host/anim/clip_player.hpp"
#include "host/anim/state_machine.hpp"

namespace fieldops {

void register_anim_components(Registry& registry) {
    registry.add<StateMachine>("StateMachine");
    registry.add<ClipPlayer>("ClipPlayer");
}

} // namespace fieldops
