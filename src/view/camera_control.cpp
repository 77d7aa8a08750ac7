#include "view/camera_control.hpp"

#include "host/anim/state_machine.hpp"
#include "host/core/clock.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/framework/aim_down_sights.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/look_controller.hpp"
#include "host/framework/player_body.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/player_status.hpp"
#include "host/framework/view_animator.hpp"
#include "host/framework/weapon_inventory.hpp"
#include "host/framework/weapon_sway.hpp"
#include "host/framework/world_origin_shift.hpp"
#include "host/input/input_layer.hpp"
#include "host/physics/physics_service.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

namespace {

constexpr Quat k_identity{1.0f, 0.0f, 0.0f, 0.0f};

float world_yaw(const Transform& t) { return euler_angles(t.rotation()).y; }

} // namespace

float CameraControl::ClampAngle(float angle, float min, float max) {
    const float a = std::fmod(angle, 360.0f);
    // Written out rather than std::clamp, which has no answer for min > max.
    if (a < min) return min;
    if (a > max) return max;
    return a;
}

float CameraControl::AdjustLineOfSight(Vec3 target, Vec3 dir) {
    PhysicsService& physics = need(world().service<PhysicsService>());
    const auto hit = physics.spherecast(target, sphereSizeTpCol, dir, zoomDistance, clipMask);
    if (!hit || hit->object == nullptr) return 0.0f;
    // Pickups and props that take no hit marks never push the camera in.
    if (hit->object->compare_tag("Usable") || hit->object->compare_tag("NoHitMark")) return 0.0f;
    return hit->distance - zoomDistance + rayTestPadding;
}

void CameraControl::on_start() {
    myTransform = &transform();
    playerObjTransform = &need(playerObj).transform();
    mainCameraTransform = &transform();

    playerStatus = need(playerObj).get_component<PlayerStatus>();
    weaponObj = need(playerStatus).weaponObj;

    SceneObject& pivot = need(need(myTransform).parent()).object();
    lookController = pivot.get_component<LookController>();
    weaponSway = need(weaponObj).get_component<WeaponSway>();
    playerMotor = playerObj->get_component<PlayerMotor>();
    aimDownSights = playerObj->get_component<AimDownSights>();
    viewAnimator = pivot.get_component<ViewAnimator>();
    weaponInventory = weaponObj->get_component<WeaponInventory>();
    inputState = playerObj->get_component<InputState>();

    worldOriginShift = playerObj->get_component<WorldOriginShift>();

    cameraStateMachine = owner().get_component<StateMachine>();

    offsetAmt = offset;
    currentDistance = 0.0f;
    zoomDistance = 0.0f;
}

void CameraControl::update() {
    const Clock& c = clock();
    const Frame f{c.now(), c.frame_time(), c.smoothed_frame_time(), c.time_scale()};
    // A frozen or not yet running clock holds the view; only the landing dip keeps its own time.
    if (f.time_scale > 0.0f && f.dt > 0.0f && f.smoothed_dt > 0.0f && f.now > 0.0f) view_step(f);
    landing_dip(f);
}

void CameraControl::view_step(const Frame& f) {
    activeWeapon = need(weaponInventory).currentWeaponComponent;
    if (allowThirdPerson) camera_toggle(f);
    scoped_weapon(f);

    // The camera's clips hand their angles back once they have played out.
    if (need(cameraStateMachine).normalized_time(0) > 0.99f) CameraAnglesAnim = Vec3(0.0f);

    follow_point(f);

    const PlayerMotor& motor = need(playerMotor);
    const bool zoomed = need(playerStatus).zoomed;
    dampOrg = smooth(dampOrg, motor.midPos, dampVelocity, motor.camDampSpeed, f.smoothed_dt);

    if (motor.crouched && motor.moving) {
        stancePos = offsetAmt.y * 0.5f;
    } else if (motor.prone) {
        stancePos = offsetAmt.y * -0.7f;
    } else if (motor.swimming && zoomed) {
        stancePos = offsetAmt.y * -0.3f;
    } else {
        stancePos = 0.0f;
    }
    stancePosAmt = ease_toward(stancePosAmt, stancePos, 4.0f * f.dt);

    const Transform& player = need(playerObjTransform);
    if (thirdPersonActive) {
        camPos = tempLerpPos + player.up() * stancePosAmt;
    } else {
        const ViewAnimator& anim = need(viewAnimator);
        const AimDownSights& sights = need(aimDownSights);
        camPos = tempLerpPos + player.right() * (anim.camPosAnim.x * sights.camPositionBobAmt.x) +
                 Vec3(0.0f, dampOrg + anim.camPosAnim.y * sights.camPositionBobAmt.y, 0.0f);
    }

    if (thirdPersonActive) {
        third_person(f);
    } else {
        first_person(f);
    }
}

void CameraControl::camera_toggle(const Frame& f) {
    const InputState& input = need(inputState);
    if (input.toggleCameraDown) {
        tpPressTime = f.now;
        tpPressState = false;
        // A press in first person switches at once and is used up.
        if (!thirdPersonActive) {
            thirdPersonActive = true;
            tpPressState = true;
        }
    }
    if (!input.toggleCameraHold) {
        // A tap: released within 30 frames of its press, not yet used up.
        if (f.now < tpPressTime + 30.0f * f.dt && !tpPressState) {
            if (!thirdPersonActive) {
                thirdPersonActive = true;
            } else if (allowFirstPerson && !tpSwitching) {
                tpSwitching = true;
            }
        }
        rotating = false;
        if (idleRotating) rotated = false;
        tpPressState = true;
    } else if (f.now > tpPressTime + 0.2f && !need(playerStatus).zoomed) {
        rotating = true;
    }
}

void CameraControl::scoped_weapon(const Frame& f) {
    const ActiveWeapon& weapon = need(activeWeapon);
    if (!weapon.fpZoomForTp) {
        tpScopeState = false;
        return;
    }
    const bool zoomed = need(playerStatus).zoomed;
    if (zoomed && thirdPersonActive && f.now > need(weaponInventory).switchTime + weapon.readyTimeAmt) {
        tpScopeState = true;
        thirdPersonActive = false;
    }
    if (tpScopeState && !zoomed) {
        thirdPersonActive = true;
        tpScopeState = false;
    }
}

void CameraControl::follow_point(const Frame& f) {
    const Transform& player = need(playerObjTransform);
    const PlayerMotor& motor = need(playerMotor);
    targetPos = player.position();
    if (!thirdPersonActive) targetPos += player.right() * motor.leanPos;

    float smooth_time = lerpSpeedAmt;
    if (worldOriginShift != nullptr && f.now < worldOriginShift->originShiftTime + 0.1f * f.time_scale) {
        // The world was just re-centred under the player: snap rather than glide across the jump.
        tempLerpPos = player.position();
    } else if (f.now < movingTime + 0.75f) {
        lerpSpeedAmt = 0.0f;
        smooth_time = 0.0f;
    } else {
        const Transform* parent = player.parent();
        const bool in_place = need(playerStatus).unparentedRoot
                                  ? parent == nullptr
                                  : motor.mainObj != nullptr && parent == &motor.mainObj->transform();
        // Carried by another object (a vehicle, a lift): follow almost rigidly.
        const float wanted = in_place ? camSmoothSpeed : 0.01f;
        lerpSpeedAmt = move_toward(lerpSpeedAmt, wanted, f.dt);
        smooth_time = lerpSpeedAmt;
    }
    tempLerpPos = smooth(tempLerpPos, targetPos, dampVel, smooth_time, f.smoothed_dt);
}

void CameraControl::third_person(const Frame& f) {
    LookController& look = need(lookController);
    Transform& pivot = look.transform();
    Transform& camera = need(myTransform);
    const Transform& player = need(playerObjTransform);
    const PlayerMotor& motor = need(playerMotor);
    const bool zoomed = need(playerStatus).zoomed;

    if (!tpState) {
        look.playerMovedTime = f.now;
        look.rotationX = world_yaw(pivot);
        camRotation = pivot.rotation();
        currentDistance = 0.0f;
        smoothedDistance = motor.sprintActive ? tpModeSwitchZoomDist - 0.35f : tpModeSwitchZoomDist - 0.2f;
        zoomDistance = maxZoom * 0.65f;
        need(weaponSway).set_enabled(false);
        tpState = true;
    }

    need(weaponObj).transform().set_rotation(camera.rotation());
    look.thirdPerson = true;

    horizontal = ClampAngle(look.rotationX, -360.0f, 360.0f);
    vertical = ClampAngle(look.rotationY + look.recoilY, verticalMin, verticalMax);

    smoothedDistance = ease_toward(smoothedDistance, zoomDistance, 9.0f * f.smoothed_dt);
    targetPos2 = camPos + player.up() * offsetAmt.y * 1.25f;
    camRotation =
        slerp_clamped(camRotation, euler(-vertical, horizontal, 0.0f), f.smoothed_dt * 0.35f * 60.0f / f.time_scale);
    if (smoothedDistance != 0.0f) direction = camRotation * Vec3(-offsetAmt.x / smoothedDistance, 0.0f, -1.0f);

    const ActiveWeapon& weapon = need(activeWeapon);
    const WeaponInventory& inventory = need(weaponInventory);
    if (tpSwitching) {
        offsetAmt.x = ease_toward(offsetAmt.x, 0.0f, 6.0f * f.smoothed_dt);
        offsetAmt.y = ease_toward(offsetAmt.y, fpZoomHeadHeight, 6.0f * f.smoothed_dt);
        zoomDistance = tpModeSwitchZoomDist;
        currentDistance = smooth(currentDistance, 0.0f, distanceVelocity, 0.075f, f.dt);
        if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
            currentDistance = 0.0f;
            smoothedDistance = 0.0f;
            targetDistance = 0.0f;
            zoomDistance = 0.0f;
            if (playerBody != nullptr) playerBody->tpswitchTime = f.now;
            thirdPersonActive = false;
            tpSwitching = false;
        }
    } else {
        targetDistance = AdjustLineOfSight(targetPos2, direction);
        // In at once when something comes between, out again smoothly.
        currentDistance =
            std::min(targetDistance + 0.5f, smooth(currentDistance, targetDistance, distanceVelocity, 0.15f, f.dt));
        offsetAmt.x = ease_toward(offsetAmt.x, offset.x, 6.0f * f.smoothed_dt);
        offsetAmt.y = ease_toward(offsetAmt.y, offset.y, 6.0f * f.smoothed_dt);
        if (zoomed) {
            if (!zoomState) {
                zoomState = true;
                previousZoomDist = zoomDistance;
            }
            if (f.now > inventory.switchTime + weapon.readyTimeAmt && weapon.meleeSwingDelay == 0.0f)
                zoomDistance = minZoom;
        } else {
            if (zoomState) {
                zoomState = false;
                zoomDistance = previousZoomDist;
            }
            if (rotating) {
                const InputLayer* input = world().service<InputLayer>();
                const float scroll = input != nullptr ? input->axis(axes::kMouseScrollWheel) : 0.0f;
                zoomDistance = std::clamp(zoomDistance + scroll * -5.0f, minZoom, maxZoom);
            }
        }
    }

    const Vec3 placed = camPos + direction * (currentDistance + smoothedDistance) + player.up() * offsetAmt.y;
    const InputState& input = need(inputState);
    const bool moving_input = input.moveX != 0.0f || input.moveY != 0.0f;
    const bool idle = !moving_input && !input.fireHold && !input.grenadeHold && !input.meleePress &&
                      f.now >= weapon.releaseTimer + 0.1f && !inventory.offhandThrowActive && !constantLooking &&
                      !zoomed;
    if (rotating || idle) {
        // Orbit: the camera circles on its own and the pivot keeps the aim.
        if (angleState) {
            pivot.set_rotation(camera.rotation());
            angleState = false;
        }
        if (rotating && moving_input) {
            rotated = true;
            idleRotating = false;
        } else {
            idleRotating = true;
        }
        look.tpIdleCamRotate = true;
        camera.set_position_and_rotation(placed, camRotation);
    } else {
        // Aim: the pivot carries the camera, so the look controller's aim is the view's.
        if (!angleState) {
            if (rotated) {
                look.rotationX = world_yaw(pivot);
                rotated = false;
            }
            camera.set_position_and_rotation(pivot.position(), pivot.rotation());
            angleState = true;
        }
        idleRotating = false;
        look.tpIdleCamRotate = false;
        pivot.set_position_and_rotation(placed, camRotation);
    }

    if (!motor.moving) {
        AimDownSights& sights = need(aimDownSights);
        sights.side = 0.0f;
        sights.raise = 0.0f;
    }
}

void CameraControl::first_person(const Frame& f) {
    LookController& look = need(lookController);
    Transform& pivot = look.transform();
    Transform& camera = need(myTransform);

    if (tpState) {
        look.playerMovedTime = f.now;
        look.set_enabled(false);
        pivot.set_rotation(euler(-vertical, horizontal, 0.0f));
        camera.set_rotation(pivot.rotation());
        look.set_enabled(true);
        look.rotationX = horizontal;
        look.rotationY = vertical;
        look.horizontalDelta = 0.0f;
        look.recoilX = 0.0f;
        look.recoilY = 0.0f;
        look.xLookRotation = k_identity;
        look.yLookRotation = k_identity;
        look.baseRotation = k_identity;
        WeaponSway& sway = need(weaponSway);
        sway.set_enabled(true);
        sway.localSide = 0.0f;
        sway.localRaise = 0.0f;
        tpState = false;
    }

    pivot.set_position(camPos);
    camera.set_position(camPos);
    look.thirdPerson = false;

    const PlayerMotor& motor = need(playerMotor);
    const AimDownSights& sights = need(aimDownSights);
    if (clock().time_since_load() < 1.0f) {
        returnSpeedAmt = 32.0f; // the level's first second settles the view quickly
    } else {
        returnSpeedAmt = viewUnderwater ? sights.rollReturnSpeedSwim : sights.rollReturnSpeed;
    }
    if (motor.sprintActive) {
        rollAmt = sights.sprintStrafeRoll;
        lookRollAmt = (1.0f - f.time_scale) * -1000.0f * sights.btLookRoll;
    } else {
        rollAmt = sights.walkStrafeRoll;
        if (viewUnderwater) {
            lookRollAmt = sights.swimLookRoll * -100.0f;
        } else if (f.time_scale < 1.0f) {
            lookRollAmt = (1.0f - f.time_scale) * -500.0f * sights.btLookRoll;
        } else {
            lookRollAmt = sights.lookRoll * -100.0f;
        }
    }

    const float r = f.dt * returnSpeedAmt;
    camera.set_local_rotation(slerp_clamped(camera.local_rotation(), k_identity, r));
    deltaAmt = clamp01(f.dt) * 75.0f;
    const Vec3 e = camera.local_euler_angles();
    const ViewAnimator& anim = need(viewAnimator);
    // Pitch takes the y parts of the bob and yaw the x parts.
    const float x = e.x - anim.camAngleAnim.y * sights.camAngleBobAmt.y * deltaAmt + deltaAmt * CameraAnglesAnim.x;
    const float y = e.y - anim.camAngleAnim.x * sights.camAngleBobAmt.x * deltaAmt + deltaAmt * CameraAnglesAnim.y;
    const float z = e.z - anim.camAngleAnim.z * sights.camAngleBobAmt.z * deltaAmt + deltaAmt * CameraAnglesAnim.z -
                    3.0f * motor.leanAmt * r - motor.inputX * rollAmt * r - sights.side * lookRollAmt * r;
    camera.set_local_rotation(euler(x, y, z));
}

void CameraControl::landing_dip(const Frame& f) {
    const PlayerMotor& motor = need(playerMotor);
    if (motor.fallingDistance < 1.25f && !motor.jumping) {
        if (!landState) {
            landStartTime = f.now;
            landState = true;
        }
    } else if (landState && f.now > landStartTime + landTime) {
        landState = false;
    }

    if (f.now < landStartTime + landTime) {
        const float step = landAmt * std::min(f.dt, 0.1f);
        if (f.now <= landStartTime + landTime * 0.5f) {
            landValue -= step;
        } else {
            landValue += step;
        }
    } else {
        landValue = 0.0f;
    }
    gunDown = landValue * (need(playerStatus).zoomed ? 0.1f : 0.3f);
    // Right after an abrupt move the weapon stays level.
    need(aimDownSights).jumpAmt = f.now > movingTime + 0.75f ? gunDown : 0.0f;
}

void CameraControl::describe(ClassInfo<CameraControl>& c) {
    c.field("playerObj", &CameraControl::playerObj)
        .field("weaponObj", &CameraControl::weaponObj)
        .field("myTransform", &CameraControl::myTransform)
        .field("playerMotor", &CameraControl::playerMotor)
        .field("aimDownSights", &CameraControl::aimDownSights)
        .field("lookController", &CameraControl::lookController)
        .field("worldOriginShift", &CameraControl::worldOriginShift)
        .field("playerStatus", &CameraControl::playerStatus)
        .field("inputState", &CameraControl::inputState)
        .field("weaponSway", &CameraControl::weaponSway)
        .field("viewAnimator", &CameraControl::viewAnimator)
        .field("cameraStateMachine", &CameraControl::cameraStateMachine)
        .field("weaponInventory", &CameraControl::weaponInventory)
        .field("activeWeapon", &CameraControl::activeWeapon)
        .field("playerBodyObj", &CameraControl::playerBodyObj)
        .field("playerBody", &CameraControl::playerBody)
        .field("constantLooking", &CameraControl::constantLooking)
        .field("CameraAnglesAnim", &CameraControl::CameraAnglesAnim)
        .field("deltaAmt", &CameraControl::deltaAmt)
        .field("returnSpeedAmt", &CameraControl::returnSpeedAmt)
        .field("landState", &CameraControl::landState)
        .field("landStartTime", &CameraControl::landStartTime)
        .field("landTime", &CameraControl::landTime)
        .field("landAmt", &CameraControl::landAmt)
        .field("landValue", &CameraControl::landValue)
        .field("gunDown", &CameraControl::gunDown)
        .field("allowThirdPerson", &CameraControl::allowThirdPerson)
        .field("allowFirstPerson", &CameraControl::allowFirstPerson)
        .field("thirdPersonActive", &CameraControl::thirdPersonActive)
        .field("dampVel", &CameraControl::dampVel)
        .field("camSmoothSpeed", &CameraControl::camSmoothSpeed)
        .field("lerpSpeedAmt", &CameraControl::lerpSpeedAmt)
        .field("playerObjTransform", &CameraControl::playerObjTransform)
        .field("mainCameraTransform", &CameraControl::mainCameraTransform)
        .field("movingTime", &CameraControl::movingTime)
        .field("targetPos", &CameraControl::targetPos)
        .field("targetPos2", &CameraControl::targetPos2)
        .field("camPos", &CameraControl::camPos)
        .field("tempLerpPos", &CameraControl::tempLerpPos)
        .field("rollAmt", &CameraControl::rollAmt)
        .field("lookRollAmt", &CameraControl::lookRollAmt)
        .field("offset", &CameraControl::offset)
        .field("offsetAmt", &CameraControl::offsetAmt)
        .field("minZoom", &CameraControl::minZoom)
        .field("maxZoom", &CameraControl::maxZoom)
        .field("vertical", &CameraControl::vertical)
        .field("horizontal", &CameraControl::horizontal)
        .field("verticalMin", &CameraControl::verticalMin)
        .field("verticalMax", &CameraControl::verticalMax)
        .field("angleState", &CameraControl::angleState)
        .field("tpState", &CameraControl::tpState)
        .field("tpPressTime", &CameraControl::tpPressTime)
        .field("tpPressState", &CameraControl::tpPressState)
        .field("rotating", &CameraControl::rotating)
        .field("idleRotating", &CameraControl::idleRotating)
        .field("rotated", &CameraControl::rotated)
        .field("zoomDistance", &CameraControl::zoomDistance)
        .field("previousZoomDist", &CameraControl::previousZoomDist)
        .field("zoomState", &CameraControl::zoomState)
        .field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol)
        .field("rayTestPadding", &CameraControl::rayTestPadding)
        .field("smoothedDistance", &CameraControl::smoothedDistance)
        .field("targetDistance", &CameraControl::targetDistance)
        .field("currentDistance", &CameraControl::currentDistance)
        .field("direction", &CameraControl::direction)
        .field("camRotation", &CameraControl::camRotation)
        .field("tpSwitching", &CameraControl::tpSwitching)
        .field("tpScopeState", &CameraControl::tpScopeState)
        .field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight)
        .field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist)
        .field("distanceVelocity", &CameraControl::distanceVelocity)
        .field("dampVelocity", &CameraControl::dampVelocity)
        .field("dampOrg", &CameraControl::dampOrg)
        .field("stancePos", &CameraControl::stancePos)
        .field("stancePosAmt", &CameraControl::stancePosAmt)
        .field("viewUnderwater", &CameraControl::viewUnderwater)
        .field("clipMask", &CameraControl::clipMask);
}

} // namespace fieldops
