#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// Turns the look pivot (the camera's parent) from the look input in first person: yaw rotationX and pitch
// rotationY in degrees, with recoil added on top. The camera controller reads and rewrites these fields when
// it hands the view between first and third person.
class LookController final : public Component {
public:
    float sensitivity = 4.0f; // degrees per unit of look input
    float minimumY = -85.0f;  // lowest pitch, degrees
    float maximumY = 85.0f;   // highest pitch, degrees
    float rotationX = 0.0f;   // yaw, degrees
    float rotationY = 0.0f;   // pitch, degrees (up positive)
    float recoilX = 0.0f;     // yaw kick, degrees
    float recoilY = 0.0f;     // pitch kick, degrees
    float horizontalDelta = 0.0f;
    Quat xLookRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Quat yLookRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Quat baseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float playerMovedTime = 0.0f; // game time the view was last moved by the camera controller
    bool thirdPerson = false;
    bool tpIdleCamRotate = false; // the third-person camera orbits on its own

    static void describe(ClassInfo<LookController>& c) {
        c.field("sensitivity", &LookController::sensitivity)
            .field("minimumY", &LookController::minimumY)
            .field("maximumY", &LookController::maximumY)
            .field("rotationX", &LookController::rotationX)
            .field("rotationY", &LookController::rotationY)
            .field("recoilX", &LookController::recoilX)
            .field("recoilY", &LookController::recoilY)
            .field("horizontalDelta", &LookController::horizontalDelta)
            .field("xLookRotation", &LookController::xLookRotation)
            .field("yLookRotation", &LookController::yLookRotation)
            .field("baseRotation", &LookController::baseRotation)
            .field("playerMovedTime", &LookController::playerMovedTime)
            .field("thirdPerson", &LookController::thirdPerson)
            .field("tpIdleCamRotate", &LookController::tpIdleCamRotate);
    }
};

} // namespace fieldops
