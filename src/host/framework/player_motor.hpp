#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/framework/player_camera.hpp"

#include <optional>

namespace fieldops {

class CapsuleController;
class Collider;
class InputState;
struct RigInput;

// The player's movement on the CapsuleController of its object: walk, sprint, crouch, lie prone, jump, fall,
// swim and lean from cover, in the object's yaw frame. It reads the InputState on its object; without one
// it takes movement and look straight from the InputLayer and turns the object by the look's yaw itself (a
// bare player with no look rig). It runs on scaled frame time, so a frozen game holds the player still.
//
// Stance changes keep the feet where they are: the capsule (and the `capsule` collider) takes the stance's
// height and the object moves by half the difference. Standing up needs room above the head.
class PlayerMotor final : public Component {
public:
    float walkSpeed = 4.0f;       // m/s at full movement input
    float lookSpeed = 90.0f;      // deg/s per unit of look input, when it turns the object itself
    Collider* capsule = nullptr;  // the player's capsule, the measure of the player's height
    float sprintSpeed = 7.0f;     // m/s
    float crouchSpeed = 2.0f;     // m/s
    float proneSpeed = 1.0f;      // m/s
    float swimSpeed = 3.0f;       // m/s
    float jumpSpeed = 5.0f;       // m/s upward at take-off
    float crouchHeight = 1.2f;    // capsule height, m; standing is the controller's height at the start
    float proneHeight = 0.8f;     // capsule height, m (no less than the capsule's diameter)
    float eyeBelowTop = 0.15f;    // m from the top of the capsule down to the eyes
    float leanDistance = 0.5f;    // m of sideways displacement at full lean
    float leanSpeed = 6.0f;       // 1/s: how fast the lean eases toward its target
    float waterLevel = -10000.0f; // world height of the water surface; below it (the capsule's centre) it swims

    // What the view and the NPCs read of the player's movement.
    SceneObject* mainObj = nullptr;   // the object the player is a child of when not unparented
    SceneObject* leanObj = nullptr;   // sits at the eyes and moves out sideways by leanPos (a child of the player)
    Collider* leanCol = nullptr;      // its collider, on only while leaning
    float leanAmt = 0.0f;             // signed lean amount, -1 full left .. 1 full right, eased
    float leanPos = 0.0f;             // sideways lean displacement, m, right positive
    float inputX = 0.0f;              // strafe input of this frame
    float midPos = 0.9f;              // eye height above the player's position, m
    float camDampSpeed = 0.1f;        // smooth time of the eye height, s
    float fallingDistance = 0.0f;     // distance fallen since leaving the ground, m; below 1.25 counts as standing
    float dropTime = -10.0f;          // carried for the content
    SceneObject* cameraObj = nullptr; // the player's camera, told of abrupt moves and water; the scene's when unset
    bool moving = false;              // moved across the ground this frame
    bool sprintActive = false;
    bool crouched = false;
    bool prone = false;
    bool jumping = false; // airborne from a jump, until it lands
    bool swimming = false;

    static void describe(ClassInfo<PlayerMotor>& c);

    float vertical_speed() const { return vertical_speed_; } // m/s, up positive
    Vec3 velocity() const { return velocity_; }              // of this frame's move, m/s
    bool grounded() const { return grounded_; }
    // A look controller turns the object's yaw instead of the motor.
    void set_turned_by_look(bool turned) { turned_by_look_ = turned; }

    // The motor of the player that a rig component (on the player, the look pivot, the weapon root) belongs
    // to: the nearest one up its parents, else the one on the object tagged "Player". Null for none.
    static PlayerMotor* of_rig(const SceneObject& from);
    // The player's camera (cameraObj, or the scene's); null when the level has none.
    PlayerCamera* camera() { return find_player_camera(*this, cameraObj, camera_search_); }

protected:
    void on_create() override;
    void on_start() override;
    void update() override;

private:
    enum class Stance { Stand, Crouch, Prone };

    void update_stance(CapsuleController& controller, const InputState* in);
    bool set_stance(CapsuleController& controller, Stance to);
    float stance_height(Stance s) const;
    void update_lean(const InputState* in, float dt);
    float lean_room(float side) const;
    void tell_camera(Vec3 position, bool put_elsewhere);

    float vertical_speed_ = 0.0f;
    Vec3 velocity_{0.0f};
    bool grounded_ = false;
    std::optional<Vec3> last_position_; // where the last move left the player
    bool reported_no_controller_ = false;
    bool turned_by_look_ = false;
    Stance stance_ = Stance::Stand;
    float stand_height_ = 2.0f;
    float air_peak_ = 0.0f; // highest point since leaving the ground
    PlayerCameraSearch camera_search_;
};

} // namespace fieldops
