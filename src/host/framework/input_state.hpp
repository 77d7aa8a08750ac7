#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

#include <cstdint>

namespace fieldops {

class InputLayer;
class SceneObject;
class World;

// What a player component needs of this frame's input when it reads it through the rig.
struct RigInput {
    Vec2 move{0.0f};      // strafe (right positive), forward; -1..1
    Vec2 look{0.0f};      // this frame's look, yaw (right positive), pitch (up positive), in look units
    Vec2 look_rate{0.0f}; // the same per second of real time
};

// The player's input of this frame, read once from the InputLayer so that every player component sees the
// same presses. "Down"/"Press" fields are true only in the frame the control went down; "Hold" while held.
//
// Put it first on the player object: frame hooks run in scene order, and the motor, the sights and the look
// controller read it in theirs. (They also ask it to refresh itself when they run first, so a late place
// costs nothing but the guarantee.)
//
// Look is in look units: the mouse axes' movement of the frame, plus the look stick (the "look" of an input
// script) at lookStickRate units per second of deflection. The look controller turns sensitivity degrees
// per unit.
class InputState final : public Component {
public:
    static constexpr float k_look_stick_rate = 22.5f; // 90 deg/s at the look controller's sensitivity 4

    float moveX = 0.0f; // strafe, right positive, -1..1
    float moveY = 0.0f; // forward positive, -1..1
    float lookX = 0.0f; // yaw input of this frame, right positive
    float lookY = 0.0f; // pitch input of this frame, up positive
    bool toggleCameraDown = false;
    bool toggleCameraHold = false;
    bool fireHold = false;
    bool grenadeHold = false;
    bool meleePress = false;
    bool zoomHold = false;
    bool jumpPress = false;
    bool sprintHold = false;
    bool crouchPress = false;
    bool pronePress = false;
    bool leanLeftHold = false;
    bool leanRightHold = false;
    bool usePress = false;
    bool reloadPress = false;
    bool selectNextPress = false;
    bool firePress = false;
    bool zoomPress = false;
    bool grenadePress = false;
    bool jumpHold = false;   // swims up
    bool crouchHold = false; // swims down
    bool useHold = false;
    float lookStickRate = k_look_stick_rate; // look units per second at full stick

    static void describe(ClassInfo<InputState>& c);

    // Fills the fields from the InputLayer unless it already did this frame; a disabled one keeps them
    // cleared.
    void refresh();
    float look_rate_x() const { return look_rate_.x; }
    float look_rate_y() const { return look_rate_.y; }

    // The InputState of the player that a rig component (on the player, the look pivot or the weapon root)
    // belongs to: the nearest one up its parents, else the one on the object tagged "Player". Null for none.
    static InputState* of_rig(const SceneObject& from);
    // This frame's input for a rig component: from the state, fresh, when there is one; else straight from
    // the InputLayer at the default stick rate.
    static RigInput read(InputState* state, const World& world);

protected:
    void update() override { refresh(); }
    void on_deactivate() override;

private:
    void clear();

    std::uint64_t read_frame_ = 0;
    bool has_read_ = false;
    Vec2 look_rate_{0.0f};
};

} // namespace fieldops
