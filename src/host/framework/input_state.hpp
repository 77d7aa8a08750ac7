#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The player's input of this frame, read once from the InputLayer so that every player component sees the
// same presses. "Down"/"Press" fields are true only in the frame the control went down; "Hold" while held.
class InputState final : public Component {
public:
    float moveX = 0.0f; // strafe, right positive, -1..1
    float moveY = 0.0f; // forward positive, -1..1
    float lookX = 0.0f; // yaw input of this frame
    float lookY = 0.0f; // pitch input of this frame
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

    static void describe(ClassInfo<InputState>& c) {
        c.field("moveX", &InputState::moveX)
            .field("moveY", &InputState::moveY)
            .field("lookX", &InputState::lookX)
            .field("lookY", &InputState::lookY)
            .field("toggleCameraDown", &InputState::toggleCameraDown)
            .field("toggleCameraHold", &InputState::toggleCameraHold)
            .field("fireHold", &InputState::fireHold)
            .field("grenadeHold", &InputState::grenadeHold)
            .field("meleePress", &InputState::meleePress)
            .field("zoomHold", &InputState::zoomHold)
            .field("jumpPress", &InputState::jumpPress)
            .field("sprintHold", &InputState::sprintHold)
            .field("crouchPress", &InputState::crouchPress)
            .field("pronePress", &InputState::pronePress)
            .field("leanLeftHold", &InputState::leanLeftHold)
            .field("leanRightHold", &InputState::leanRightHold)
            .field("usePress", &InputState::usePress)
            .field("reloadPress", &InputState::reloadPress)
            .field("selectNextPress", &InputState::selectNextPress);
    }
};

} // namespace fieldops
