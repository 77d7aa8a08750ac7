#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/physics/collider.hpp"

namespace fieldops {

// An arrow that hit something and stays stuck in it: a kinematic body and a trigger box while it sits there.
// What it hit drops it (falling) when it goes, as a solid body the player can pick up again.
class StuckArrow final : public Component {
public:
    Body* myRigidbody = nullptr;       // its own object's Body unless the scene says otherwise
    Collider* myBoxCollider = nullptr; // likewise its Collider
    bool falling = false;

    // Its body and box, taken from its own object where the scene names none (an arrow that was never active).
    Body* rigid_body();
    Collider* box_collider();

    static void describe(ClassInfo<StuckArrow>& c) {
        c.field("myRigidbody", &StuckArrow::myRigidbody)
            .field("myBoxCollider", &StuckArrow::myBoxCollider)
            .field("falling", &StuckArrow::falling);
    }

protected:
    void on_create() override;
};

} // namespace fieldops
