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

    // What the view and the NPCs read of the player's movement.
    SceneObject* mainObj = nullptr; // the object the player is a child of when not unparented
    SceneObject* leanObj = nullptr; // moves out sideways when the player leans from cover
    Collider* leanCol = nullptr;    // its collider
    float leanAmt = 0.0f;           // signed lean amount, 0 upright
    float leanPos = 0.0f;           // sideways lean displacement, m
    float inputX = 0.0f;            // strafe input of this frame
    float midPos = 0.9f;            // eye height above the player's position, m
    float camDampSpeed = 0.1f;      // smooth time of the eye height, s
    float fallingDistance = 0.0f;   // distance fallen so far, m; below 1.25 counts as standing
    float dropTime = -10.0f;        // game time the player last let go of a carried object
    bool moving = false;
    bool sprintActive = false;
    bool crouched = false;
    bool prone = false;
    bool jumping = false;
    bool swimming = false;

    static void describe(ClassInfo<PlayerMotor>& c);

    float vertical_speed() const { return vertical_speed_; } // m/s, up positive

protected:
    void update() override;

private:
    float vertical_speed_ = 0.0f;
    bool reported_no_controller_ = false;
};

} // namespace fieldops
