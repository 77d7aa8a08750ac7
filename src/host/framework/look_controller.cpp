/*
 * Accumulates look input into yaw and pitch in degrees and rebuilds the rotations from those
 * numbers, never reading them back after the start. Starting takes the first angles from the
 * pivot's pose; each update then adds input, limits the pitch, settles recoil, and writes the body
 * before the pivot. Starting and activating claim the turning from the motor, and deactivating
 * hands it back.
 */
#include "host/framework/look_controller.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/player_camera.hpp"
#include "host/framework/player_motor.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

namespace {

constexpr float k_recoil_settled = 0.001f; // degrees

// Euler pitch comes back folded into [0, 360), down positive; ours is up positive in (-180, 180].
float pitch_up(const Transform& t) {
    const float x = t.euler_angles_world().x;
    // Euler 350 gives 10 degrees up, and Euler 20 gives 20 degrees down, -20.
    return x > 180.0f ? 360.0f - x : -x;
}

float settle(float kick, float t) {
    kick = ease_toward(kick, 0.0f, t);
    return std::abs(kick) < k_recoil_settled ? 0.0f : kick;
}

} // namespace

void LookController::describe(ClassInfo<LookController>& c) {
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
        .field("cameraObj", &LookController::cameraObj)
        .field("tpIdleCamRotate", &LookController::tpIdleCamRotate)
        .field("playerObj", &LookController::playerObj)
        .field("recoilRecovery", &LookController::recoilRecovery);
}

PlayerMotor* LookController::motor() const {
    return playerObj != nullptr ? playerObj->get_component<PlayerMotor>() : nullptr;
}

// A set playerObj is the only place searched: without an InputState there the result is null, and
// InputState::read falls back to the InputLayer.
InputState* LookController::input() const {
    return playerObj != nullptr ? playerObj->get_component<InputState>() : InputState::of_rig(owner());
}

void LookController::on_start() {
    if (playerObj == nullptr)
        if (const PlayerMotor* m = PlayerMotor::of_rig(owner())) playerObj = &m->owner();
    // Repeated from on_activate because playerObj may only have been found just above; an
    // activation before that had no motor to tell.
    if (PlayerMotor* m = motor()) m->set_turned_by_look(true);
    // Start from where the pivot looks in the scene.
    rotationX = transform().euler_angles_world().y;
    rotationY = std::clamp(pitch_up(transform()), minimumY, maximumY);
}

void LookController::on_activate() {
    if (PlayerMotor* m = motor()) m->set_turned_by_look(true);
}

void LookController::on_deactivate() {
    // While off (a hand-over, a cutscene) the turning is left to a bare motor.
    if (PlayerMotor* m = motor()) m->set_turned_by_look(false);
}

void LookController::update() {
    const float dt = frame_time();
    if (dt <= 0.0f) return;

    const RigInput in = InputState::read(input(), world());
    horizontalDelta = in.look.x * sensitivity;
    // fmod keeps the sign and stops the angle from growing without bound: -350 with a turn of -20
    // becomes -10.
    rotationX = std::fmod(rotationX + horizontalDelta, 360.0f);
    // In third person the camera's own pitch range holds, so the look does not pile up past where the view stops.
    float low = minimumY, high = maximumY;
    if (const PlayerCamera* camera = thirdPerson ? find_player_camera(*this, cameraObj, camera_search_) : nullptr) {
        low = std::max(low, camera->pitch_min());
        high = std::min(high, camera->pitch_max());
    }
    // std::clamp needs low <= high. If the two pitch ranges do not overlap, say low 10 and high 5,
    // the pitch is pinned to 10.
    rotationY = std::clamp(rotationY + in.look.y * sensitivity, low, std::max(low, high));
    recoilX = settle(recoilX, recoilRecovery * dt);
    recoilY = settle(recoilY, recoilRecovery * dt);

    const float yaw = rotationX + recoilX;
    // Limited again with the kick added: rotationY 84 and recoilY 3 show 85, while rotationY stays
    // 84 for the view to settle back to.
    const float pitch = std::clamp(rotationY + recoilY, minimumY, maximumY);
    xLookRotation = glm::angleAxis(glm::radians(yaw), k_up);
    yLookRotation = glm::angleAxis(glm::radians(-pitch), k_right);

    // The body first: the pivot may be its child.
    if (playerObj != nullptr && !(thirdPerson && tpIdleCamRotate))
        playerObj->transform().set_rotation(euler(0.0f, rotationX, 0.0f));
    // Recoil turns only the pivot; the body gets rotationX without it.
    if (!thirdPerson) transform().set_rotation(baseRotation * xLookRotation * yLookRotation);
}

} // namespace fieldops
