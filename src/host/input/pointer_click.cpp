/*
 * Delivers a click to one object by finding the click operation in each component's class
 * description and invoking it through the world's guard.
 */
#include "host/input/pointer_click.hpp"

#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

namespace fieldops {

int pointer_click(World& world, SceneObject& object) {
    if (!object.active_in_hierarchy()) return 0;
    int heard = 0;
    // By index: a click may add components to the object.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component& c = *object.components()[i];
        const OpInfo* op = c.class_desc().op(k_pointer_click_op);
        if (op == nullptr || !c.enabled()) continue;
        // Counted before the call, so the result does not depend on how the handler ends.
        ++heard;
        world.guarded("pointer click", [&] { op->invoke(c, Arg{}); });
        // A handler may have deactivated the object.
        if (!object.active_in_hierarchy()) break;
    }
    return heard;
}

} // namespace fieldops
