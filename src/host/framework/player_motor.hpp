#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class Collider;

// The player's walk and turn: moves the CapsuleController on its object from the movement input in the
// object's yaw frame, falls under the physics gravity, and turns the object by the look input's yaw. It
// runs on scaled frame time, so a frozen game holds the player still.
class PlayerMotor final : public Component {
public:
    float walkSpeed = 4.0f;      // m/s at full movement input
    float lookSpeed = 90.0f;     // deg/s per unit of look input
    Collider* capsule = nullptr; // the player's capsule, the measure of the player's height

    static void describe(ClassInfo<PlayerMotor>& c);

    float vertical_speed() const { return vertical_speed_; } // m/s, up positive

protected:
    void update() override;

private:
    float vertical_speed_ = 0.0f;
    bool reported_no_controller_ = false;
};

} // namespace fieldops
