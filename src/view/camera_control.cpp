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
#include <cstddef>

namespace fieldops {

namespace {

constexpr Quat k_identity{1.0f, 0.0f, 0.0f, 0.0f};
constexpr float k_full_turn = 360.0f; // degrees

// The camera toggle.
constexpr float k_tap_frames = 30.0f;   // frame times: a release sooner after the press is a tap
constexpr float k_hold_to_orbit = 0.2f; // s held before the toggle turns the camera freely

constexpr std::size_t k_base_layer = 0;    // of the camera's state machine
constexpr float k_clip_played_out = 0.99f; // normalized time of its state

// Following the player.
constexpr float k_recentre_snap = 0.1f;        // s per unit of time scale after the world was re-centred
constexpr float k_abrupt_move_window = 0.75f;  // s after an abrupt move: no follow lag, no landing dip
constexpr float k_carried_smooth_time = 0.01f; // s, while another object carries the player
constexpr float k_smooth_time_rate = 1.0f;     // s of smooth time gained or lost per s

// Stance offsets, in vertical offsets.
constexpr float k_crouch_walk_stance = 0.5f;
constexpr float k_prone_stance = -0.7f;
constexpr float k_swim_aim_stance = -0.3f;
constexpr float k_stance_ease = 4.0f; // 1/s

// Third person.
constexpr float k_sprint_entry_pull = 0.35f; // m inside tpModeSwitchZoomDist when entering at a sprint
constexpr float k_entry_pull = 0.2f;         // m inside it otherwise
constexpr float k_orbit_of_max_zoom = 0.65f; // the orbit distance on entry, in maxZoom
constexpr float k_distance_ease = 9.0f;      // 1/s
constexpr float k_cast_lift = 1.25f;         // the obstacle cast's origin above the base point, in vertical offsets
constexpr float k_turn_per_frame = 0.35f;    // of the way to the wanted view rotation per 1/60 s frame at time scale 1
constexpr float k_reference_rate = 60.0f;    // frames per s the turn is tuned at
constexpr float k_offset_ease = 6.0f;        // 1/s
constexpr float k_hand_over_smooth_time = 0.075f;   // s
constexpr float k_hand_over_margin = 0.2f;          // m beyond tpModeSwitchZoomDist at which the hand-over ends
constexpr float k_obstacle_out_smooth_time = 0.15f; // s
constexpr float k_obstacle_slack = 0.5f;            // m the camera may stay beyond the measured correction
constexpr float k_scroll_zoom = -5.0f;              // m per unit of "Mouse Scroll Wheel": scrolling up comes closer
constexpr float k_release_settle = 0.1f;            // s after a fire release before the camera orbits on its own

// First person.
constexpr float k_settle_after_load = 1.0f;   // s after the level loads
constexpr float k_settle_rate = 32.0f;        // 1/s: the roll's return meanwhile
constexpr float k_angle_rate = 75.0f;         // frames per s the view angle offsets are tuned at
constexpr float k_lean_roll = 3.0f;           // degrees per unit of lean, per unit of return
constexpr float k_look_roll = -100.0f;        // roll per unit of look roll and of side
constexpr float k_slow_motion_roll = -500.0f; // the same in slow motion, per unit of time scale below 1
constexpr float k_sprint_slow_motion_roll = -1000.0f;

// The landing dip.
constexpr float k_standing_fall = 1.25f;   // m: a shorter fall counts as standing
constexpr float k_longest_dip_step = 0.1f; // s: a longer frame dips as far as this one
constexpr float k_dip_low_point = 0.5f;    // of landTime: going down before it, up after it
constexpr float k_dip_zoomed = 0.1f;       // of the dip the weapon takes while zoomed
constexpr float k_dip_hip = 0.3f;          // of the dip the weapon takes otherwise

float world_yaw(const Transform& t) { return euler_angles(t.rotation()).y; }

// Written out rather than std::clamp, which has no answer for min > max: min is tested first, so a reversed
// range gives min below it and max from there up.
float clamp_min_first(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

} // namespace

float CameraControl::ClampAngle(float angle, float min, float max) {
    return clamp_min_first(std::fmod(angle, k_full_turn), min, max);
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
    if (need(cameraStateMachine).normalized_time(k_base_layer) > k_clip_played_out) CameraAnglesAnim = Vec3(0.0f);
    follow_point(f);
    eye_height(f);
    stance(f);
    base_point();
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
        if (f.now < tpPressTime + k_tap_frames * f.dt && !tpPressState) {
            if (!thirdPersonActive) {
                thirdPersonActive = true;
            } else if (allowFirstPerson && !tpSwitching) {
                tpSwitching = true;
            }
        }
        rotating = false;
        if (idleRotating) rotated = false;
        tpPressState = true;
    } else if (f.now > tpPressTime + k_hold_to_orbit && !need(playerStatus).zoomed) {
        rotating = true;
    }
}

void CameraControl::scoped_weapon(const Frame& f) {
    const ActiveWeapon& weapon = need(activeWeapon);
    if (!weapon.fpZoomForTp) {
        tpScopeState = false;
        return;
    }
    // The camera makes its own ready check, so a swing or a throw while scoped leaves the view where it is.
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
    if (worldOriginShift != nullptr && f.now < worldOriginShift->originShiftTime + k_recentre_snap * f.time_scale) {
        // The world was just re-centred under the player: snap rather than glide across the jump.
        tempLerpPos = player.position();
    } else if (f.now < movingTime + k_abrupt_move_window) {
        lerpSpeedAmt = 0.0f;
        smooth_time = 0.0f;
    } else {
        const Transform* parent = player.parent();
        const bool in_place = need(playerStatus).unparentedRoot
                                  ? parent == nullptr
                                  : motor.mainObj != nullptr && parent == &motor.mainObj->transform();
        // Carried by another object (a vehicle, a lift): follow almost rigidly.
        const float wanted = in_place ? camSmoothSpeed : k_carried_smooth_time;
        lerpSpeedAmt = move_toward(lerpSpeedAmt, wanted, k_smooth_time_rate * f.dt);
        smooth_time = lerpSpeedAmt;
    }
    tempLerpPos = smooth(tempLerpPos, targetPos, dampVel, smooth_time, f.smoothed_dt);
}

void CameraControl::eye_height(const Frame& f) {
    const PlayerMotor& motor = need(playerMotor);
    dampOrg = smooth(dampOrg, motor.midPos, dampVelocity, motor.camDampSpeed, f.smoothed_dt);
}

void CameraControl::stance(const Frame& f) {
    const PlayerMotor& motor = need(playerMotor);
    if (motor.crouched && motor.moving) {
        stancePos = offsetAmt.y * k_crouch_walk_stance;
    } else if (motor.prone) {
        stancePos = offsetAmt.y * k_prone_stance;
    } else if (motor.swimming && need(playerStatus).zoomed) {
        stancePos = offsetAmt.y * k_swim_aim_stance;
    } else {
        stancePos = 0.0f;
    }
    stancePosAmt = ease_toward(stancePosAmt, stancePos, k_stance_ease * f.dt);
}

void CameraControl::base_point() {
    const Transform& player = need(playerObjTransform);
    if (thirdPersonActive) {
        camPos = tempLerpPos + player.up() * stancePosAmt;
        return;
    }
    const ViewAnimator& anim = need(viewAnimator);
    const AimDownSights& sights = need(aimDownSights);
    camPos = tempLerpPos + player.right() * (anim.camPosAnim.x * sights.camPositionBobAmt.x) +
             Vec3(0.0f, dampOrg + anim.camPosAnim.y * sights.camPositionBobAmt.y, 0.0f);
}

void CameraControl::third_person(const Frame& f) {
    if (!tpState) enter_third_person(f);
    hold_weapon_to_view();
    read_orbit_angles();
    turn_orbit(f);
    if (tpSwitching) {
        hand_over(f);
    } else {
        keep_line_of_sight(f);
        zoom(f);
    }
    place_third_person(f);
    if (!need(playerMotor).moving) steady_sights();
}

void CameraControl::enter_third_person(const Frame& f) {
    LookController& look = need(lookController);
    const Transform& pivot = look.transform();
    look.playerMovedTime = f.now;
    look.rotationX = world_yaw(pivot);
    camRotation = pivot.rotation();
    currentDistance = 0.0f;
    smoothedDistance = tpModeSwitchZoomDist - (need(playerMotor).sprintActive ? k_sprint_entry_pull : k_entry_pull);
    zoomDistance = maxZoom * k_orbit_of_max_zoom;
    need(weaponSway).set_enabled(false);
    tpState = true;
}

void CameraControl::hold_weapon_to_view() {
    need(weaponObj).transform().set_rotation(need(myTransform).rotation());
    need(lookController).thirdPerson = true;
}

void CameraControl::read_orbit_angles() {
    const LookController& look = need(lookController);
    horizontal = ClampAngle(look.rotationX, -k_full_turn, k_full_turn);
    vertical = ClampAngle(look.rotationY + look.recoilY, verticalMin, verticalMax);
}

void CameraControl::turn_orbit(const Frame& f) {
    smoothedDistance = ease_toward(smoothedDistance, zoomDistance, k_distance_ease * f.smoothed_dt);
    targetPos2 = camPos + need(playerObjTransform).up() * offsetAmt.y * k_cast_lift;
    const float turn = f.smoothed_dt * k_turn_per_frame * k_reference_rate / f.time_scale;
    camRotation = slerp_clamped(camRotation, euler(-vertical, horizontal, 0.0f), turn);
    if (smoothedDistance != 0.0f) direction = camRotation * Vec3(-offsetAmt.x / smoothedDistance, 0.0f, -1.0f);
}

void CameraControl::hand_over(const Frame& f) {
    offsetAmt.x = ease_toward(offsetAmt.x, 0.0f, k_offset_ease * f.smoothed_dt);
    offsetAmt.y = ease_toward(offsetAmt.y, fpZoomHeadHeight, k_offset_ease * f.smoothed_dt);
    zoomDistance = tpModeSwitchZoomDist;
    currentDistance = smooth(currentDistance, 0.0f, distanceVelocity, k_hand_over_smooth_time, f.dt);
    if (smoothedDistance >= tpModeSwitchZoomDist + k_hand_over_margin) return;
    currentDistance = 0.0f;
    smoothedDistance = 0.0f;
    targetDistance = 0.0f;
    zoomDistance = 0.0f;
    if (playerBody != nullptr) playerBody->tpswitchTime = f.now;
    thirdPersonActive = false;
    tpSwitching = false;
}

void CameraControl::keep_line_of_sight(const Frame& f) {
    targetDistance = AdjustLineOfSight(targetPos2, direction);
    // In at once when something comes between, out again smoothly.
    currentDistance =
        std::min(targetDistance + k_obstacle_slack,
                 smooth(currentDistance, targetDistance, distanceVelocity, k_obstacle_out_smooth_time, f.dt));
    offsetAmt.x = ease_toward(offsetAmt.x, offset.x, k_offset_ease * f.smoothed_dt);
    offsetAmt.y = ease_toward(offsetAmt.y, offset.y, k_offset_ease * f.smoothed_dt);
}

void CameraControl::zoom(const Frame& f) {
    if (need(playerStatus).zoomed) {
        if (!zoomState) {
            zoomState = true;
            previousZoomDist = zoomDistance;
        }
        // The camera's own ready and swing checks: the weapon comes close only once it can aim.
        const ActiveWeapon& weapon = need(activeWeapon);
        if (f.now > need(weaponInventory).switchTime + weapon.readyTimeAmt && weapon.meleeSwingDelay == 0.0f)
            zoomDistance = minZoom;
        return;
    }
    if (zoomState) {
        zoomState = false;
        zoomDistance = previousZoomDist;
    }
    if (rotating) {
        const InputLayer* input = world().service<InputLayer>();
        const float scroll = input != nullptr ? input->axis(axes::kMouseScrollWheel) : 0.0f;
        zoomDistance = clamp_min_first(zoomDistance + scroll * k_scroll_zoom, minZoom, maxZoom);
    }
}

void CameraControl::place_third_person(const Frame& f) {
    const Vec3 placed =
        camPos + direction * (currentDistance + smoothedDistance) + need(playerObjTransform).up() * offsetAmt.y;
    const InputState& input = need(inputState);
    const bool moving_input = input.moveX != 0.0f || input.moveY != 0.0f;
    const bool idle = !moving_input && !input.fireHold && !input.grenadeHold && !input.meleePress &&
                      f.now >= need(activeWeapon).releaseTimer + k_release_settle &&
                      !need(weaponInventory).offhandThrowActive && !constantLooking && !need(playerStatus).zoomed;
    if (rotating || idle) {
        orbit_placement(placed, moving_input);
    } else {
        aim_placement(placed);
    }
}

// The camera circles on its own and the pivot keeps the aim.
void CameraControl::orbit_placement(Vec3 placed, bool moving_input) {
    LookController& look = need(lookController);
    Transform& camera = need(myTransform);
    if (angleState) {
        look.transform().set_rotation(camera.rotation());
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
}

// The pivot carries the camera, so the look controller's aim is the view's.
void CameraControl::aim_placement(Vec3 placed) {
    LookController& look = need(lookController);
    Transform& pivot = look.transform();
    if (!angleState) {
        if (rotated) {
            look.rotationX = world_yaw(pivot);
            rotated = false;
        }
        need(myTransform).set_position_and_rotation(pivot.position(), pivot.rotation());
        angleState = true;
    }
    idleRotating = false;
    look.tpIdleCamRotate = false;
    pivot.set_position_and_rotation(placed, camRotation);
}

void CameraControl::steady_sights() {
    AimDownSights& sights = need(aimDownSights);
    sights.side = 0.0f;
    sights.raise = 0.0f;
}

void CameraControl::first_person(const Frame& f) {
    if (tpState) return_from_third_person(f);
    LookController& look = need(lookController);
    look.transform().set_position(camPos);
    need(myTransform).set_position(camPos);
    look.thirdPerson = false;
    choose_roll(f);
    roll_view(f);
}

void CameraControl::return_from_third_person(const Frame& f) {
    LookController& look = need(lookController);
    Transform& pivot = look.transform();
    look.playerMovedTime = f.now;
    look.set_enabled(false);
    pivot.set_rotation(euler(-vertical, horizontal, 0.0f));
    need(myTransform).set_rotation(pivot.rotation());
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

void CameraControl::choose_roll(const Frame& f) {
    const PlayerMotor& motor = need(playerMotor);
    const AimDownSights& sights = need(aimDownSights);
    if (clock().time_since_load() < k_settle_after_load) {
        returnSpeedAmt = k_settle_rate;
    } else {
        returnSpeedAmt = viewUnderwater ? sights.rollReturnSpeedSwim : sights.rollReturnSpeed;
    }
    const float slow_motion = 1.0f - f.time_scale;
    if (motor.sprintActive) {
        rollAmt = sights.sprintStrafeRoll;
        lookRollAmt = slow_motion * k_sprint_slow_motion_roll * sights.btLookRoll;
    } else {
        rollAmt = sights.walkStrafeRoll;
        if (viewUnderwater) {
            lookRollAmt = sights.swimLookRoll * k_look_roll;
        } else if (f.time_scale < 1.0f) {
            lookRollAmt = slow_motion * k_slow_motion_roll * sights.btLookRoll;
        } else {
            lookRollAmt = sights.lookRoll * k_look_roll;
        }
    }
}

void CameraControl::roll_view(const Frame& f) {
    Transform& camera = need(myTransform);
    const PlayerMotor& motor = need(playerMotor);
    const AimDownSights& sights = need(aimDownSights);
    const ViewAnimator& anim = need(viewAnimator);
    const float r = f.dt * returnSpeedAmt;
    camera.set_local_rotation(slerp_clamped(camera.local_rotation(), k_identity, r));
    deltaAmt = clamp01(f.dt) * k_angle_rate;
    const Vec3 e = camera.local_euler_angles();
    // Pitch takes the y parts of the bob and yaw the x parts.
    const float x = e.x - anim.camAngleAnim.y * sights.camAngleBobAmt.y * deltaAmt + deltaAmt * CameraAnglesAnim.x;
    const float y = e.y - anim.camAngleAnim.x * sights.camAngleBobAmt.x * deltaAmt + deltaAmt * CameraAnglesAnim.y;
    const float z = e.z - anim.camAngleAnim.z * sights.camAngleBobAmt.z * deltaAmt + deltaAmt * CameraAnglesAnim.z -
                    k_lean_roll * motor.leanAmt * r - motor.inputX * rollAmt * r - sights.side * lookRollAmt * r;
    camera.set_local_rotation(euler(x, y, z));
}

void CameraControl::landing_dip(const Frame& f) {
    const PlayerMotor& motor = need(playerMotor);
    if (motor.fallingDistance < k_standing_fall && !motor.jumping) {
        if (!landState) {
            landStartTime = f.now;
            landState = true;
        }
    } else if (landState && f.now > landStartTime + landTime) {
        landState = false;
    }

    if (f.now < landStartTime + landTime) {
        const float step = landAmt * std::min(f.dt, k_longest_dip_step);
        if (f.now <= landStartTime + landTime * k_dip_low_point) {
            landValue -= step;
        } else {
            landValue += step;
        }
    } else {
        landValue = 0.0f;
    }
    gunDown = landValue * (need(playerStatus).zoomed ? k_dip_zoomed : k_dip_hip);
    // Right after an abrupt move the weapon stays level.
    need(aimDownSights).jumpAmt = f.now > movingTime + k_abrupt_move_window ? gunDown : 0.0f;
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
