#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/framework/player_camera.hpp"

namespace fieldops {

class ActiveWeapon;
class AimDownSights;
class InputState;
class LookController;
class PlayerBody;
class PlayerMotor;
class PlayerStatus;
class StateMachine;
class ViewAnimator;
class WeaponInventory;
class WeaponSway;
class WorldOriginShift;

// The player's view, on the main camera: first person at the eye point with bob, lean and roll, or third
// person orbiting behind the player and pulled in front of obstacles, with a timed hand-over back to first
// person. The camera's parent is the look pivot (LookController, ViewAnimator); playerObj carries the
// player's framework components and its PlayerStatus names the weapon root.
class CameraControl final : public Component, public PlayerCamera {
public:
    SceneObject* playerObj = nullptr;
    SceneObject* weaponObj = nullptr;
    Transform* myTransform = nullptr;
    PlayerMotor* playerMotor = nullptr;
    AimDownSights* aimDownSights = nullptr;
    LookController* lookController = nullptr;
    WorldOriginShift* worldOriginShift = nullptr; // optional
    PlayerStatus* playerStatus = nullptr;
    InputState* inputState = nullptr;
    WeaponSway* weaponSway = nullptr;
    ViewAnimator* viewAnimator = nullptr;
    StateMachine* cameraStateMachine = nullptr;
    WeaponInventory* weaponInventory = nullptr;
    ActiveWeapon* activeWeapon = nullptr;
    SceneObject* playerBodyObj = nullptr; // written by the body
    PlayerBody* playerBody = nullptr;     // written by the body; optional
    bool constantLooking = false;
    Vec3 CameraAnglesAnim{0.0f}; // degrees, animated by the camera's clips
    float deltaAmt = 0.0f;
    float returnSpeedAmt = 4.0f;
    bool landState = false;
    float landStartTime = 0.0f;
    float landTime = 0.35f; // s
    float landAmt = 1.0f;   // per s
    float landValue = 0.0f;
    float gunDown = 0.0f;
    bool allowThirdPerson = true;
    bool allowFirstPerson = true;
    bool thirdPersonActive = false;
    Vec3 dampVel{0.0f};
    float camSmoothSpeed = 0.075f; // s
    float lerpSpeedAmt = 0.0f;     // s
    Transform* playerObjTransform = nullptr;
    Transform* mainCameraTransform = nullptr;
    float movingTime = 0.0f; // game time of the player's last abrupt move
    Vec3 targetPos{1.0f};
    Vec3 targetPos2{0.0f};
    Vec3 camPos{0.0f};
    Vec3 tempLerpPos{1.0f};
    float rollAmt = 0.0f;
    float lookRollAmt = 0.0f;
    Vec2 offset{0.0f}; // third-person offset: horizontal, vertical
    Vec2 offsetAmt{0.0f};
    float minZoom = 1.45f;
    float maxZoom = 10.0f;
    float vertical = 0.0f;   // degrees
    float horizontal = 0.0f; // degrees
    float verticalMin = -25.0f;
    float verticalMax = 85.0f;
    bool angleState = false;
    bool tpState = false;
    float tpPressTime = 0.0f;
    bool tpPressState = true;
    bool rotating = false;
    bool idleRotating = false;
    bool rotated = false;
    float zoomDistance = 0.0f;
    float previousZoomDist = 0.0f;
    bool zoomState = false;
    float sphereSizeTpCol = 0.3f;
    float rayTestPadding = -0.5f;
    float smoothedDistance = 0.0f;
    float targetDistance = 0.0f;
    float currentDistance = 0.0f;
    Vec3 direction{0.0f};
    Quat camRotation{0.0f, 0.0f, 0.0f, 0.0f}; // set on entering third person
    bool tpSwitching = false;
    bool tpScopeState = false;
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;
    float distanceVelocity = 0.0f;
    float dampVelocity = 0.0f;
    float dampOrg = 0.0f;
    float stancePos = 0.0f;
    float stancePosAmt = 0.0f;
    bool viewUnderwater = false;
    LayerMask clipMask;

    // The remainder of angle by 360 keeping its sign, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);
    // How much closer than zoomDistance the camera must come along direction from target: 0 or negative.
    float AdjustLineOfSight(Vec3 target, Vec3 direction);

    static void describe(ClassInfo<CameraControl>& c);

    // What the framework reads and writes.
    bool third_person_active() const override { return thirdPersonActive; }
    bool free_rotating() const override { return rotating; }
    float zoom_distance() const override { return zoomDistance; }
    float current_distance() const override { return currentDistance; }
    float pitch_min() const override { return verticalMin; }
    float pitch_max() const override { return verticalMax; }
    void set_moving_time(float game_time) override { movingTime = game_time; }
    void set_view_underwater(bool underwater) override { viewUnderwater = underwater; }
    void set_constant_looking(bool constant) override { constantLooking = constant; }
    void set_player_body(SceneObject* body_object, PlayerBody* body) override {
        playerBodyObj = body_object;
        playerBody = body;
    }

protected:
    void on_start() override;
    void update() override;

private:
    struct Frame {
        float now, dt, smoothed_dt, time_scale;
    };
    // The frame's steps, in order.
    void view_step(const Frame& f);
    void camera_toggle(const Frame& f);
    void scoped_weapon(const Frame& f);
    void follow_point(const Frame& f);
    void eye_height(const Frame& f);
    void stance(const Frame& f);
    void base_point();
    void third_person(const Frame& f);
    void first_person(const Frame& f);
    void landing_dip(const Frame& f);

    // Third person's phases.
    void enter_third_person(const Frame& f);
    void hold_weapon_to_view();
    void read_orbit_angles();
    void turn_orbit(const Frame& f);
    void hand_over(const Frame& f);
    void keep_line_of_sight(const Frame& f);
    void zoom(const Frame& f);
    void place_third_person(const Frame& f);
    void orbit_placement(Vec3 placed, bool moving_input);
    void aim_placement(Vec3 placed);
    void steady_sights();

    // First person's phases.
    void return_from_third_person(const Frame& f);
    void choose_roll(const Frame& f);
    void roll_view(const Frame& f);
};

} // namespace fieldops
