#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/physics/runtime_mover.hpp"

namespace fieldops {

// Where the last move touched something.
struct MoveContacts {
    bool sides = false; // a wall or a slope too steep to walk
    bool above = false; // a ceiling
    bool below = false; // walkable ground
};

// A kinematic upright capsule centred on its object, moved by game code with move(). It slides along
// walls, climbs ledges up to stepHeight, walks slopes up to slopeLimit degrees, keeps to the ground down
// steps while grounded, and never passes through solid colliders however large the move. Sizes are in
// world units; the object's scale does not apply.
class CapsuleController final : public Component, public RuntimeMover {
public:
    float radius = 0.4f;
    float height = 2.0f;
    float stepHeight = 0.3f;
    float slopeLimit = 45.0f;

    // Moves the object by up to motion (world space) and tells what it touched.
    MoveContacts move(Vec3 motion);
    bool grounded() const { return contacts_.below; }
    const MoveContacts& contacts() const { return contacts_; }
    // The ground's normal under the capsule after the last move; world up when not grounded.
    Vec3 ground_normal() const { return ground_normal_; }

    static void describe(ClassInfo<CapsuleController>& c);

    // Kept between the capsule and every surface, so that sweeps start free of contact.
    static constexpr float k_skin = 0.01f;

private:
    MoveContacts contacts_;
    Vec3 ground_normal_{k_up};
};

} // namespace fieldops
