#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The use ray: a short ray along the view each frame. The hand icon stands in for the crosshair while it falls
// on something the player can use, and a press of "Use" operates that thing: a door, a drawer, a radio or an
// objective item. It belongs on an object that turns with the view.
class InteractionScript final : public Component {
public:
    static constexpr float k_reach = 4.0f; // world units

    SceneObject* handIconObject = nullptr;
    SceneObject* Crosshair = nullptr;

    static void describe(ClassInfo<InteractionScript>& c) {
        c.field("handIconObject", &InteractionScript::handIconObject).field("Crosshair", &InteractionScript::Crosshair);
    }

protected:
    void update() override;
};

} // namespace fieldops
