#include "interaction/doors.hpp"

#include "host/anim/clip_player.hpp"
#include "host/core/missing_reference.hpp"
#include "host/core/reflection.hpp"
#include "host/core/world.hpp"
#include "host/framework/player_status.hpp"
#include "host/render/camera.hpp"
#include "view/camera_control.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace fieldops {

namespace {

constexpr const char* k_text_active = "TextActive";

// Closer than this the easing would creep on for ever in float: the door lands on its pose.
constexpr float k_land_degrees = 0.01f;  // degrees
constexpr float k_land_distance = 1e-4f; // local units

constexpr std::int32_t k_axis_count = 3; // x, y, z

// Shows the locked message and hides it after its time. Each refused use starts one; the first to end hides
// the message even while a later one still counts. It reads the door's field, not a copy, so a message
// destroyed meanwhile reads as unset.
Routine text_active(const Component& door, SceneObject* const* lockedText) {
    door.need(*lockedText).set_active(true);
    co_await wait(k_locked_text_seconds);
    door.need(*lockedText).set_active(false);
}

// From the turn between them, which keeps its precision near zero where the cosine's does not.
float angle_between_degrees(Quat a, Quat b) {
    const Quat turn = glm::inverse(a) * b;
    return glm::degrees(2.0f * std::atan2(glm::length(Vec3(turn.x, turn.y, turn.z)), std::abs(turn.w)));
}

PlayerStatus* player_status_of_main_camera(const World& world) {
    Camera* camera = main_camera(world);
    if (camera == nullptr) return nullptr;
    auto* control = camera->owner().get_component<CameraControl>();
    if (control == nullptr || control->playerObj == nullptr) return nullptr;
    return control->playerObj->get_component<PlayerStatus>();
}

} // namespace

// Hinged doors.

void HingedDoor::change_state() {
    if (isLocked) {
        need(myFx).play_one_shot(lockedDoorSound);
        start_routine(k_text_active, text_active(*this, &lockedText));
        return;
    }
    open = !open;
    need(myFx).play_one_shot(doorSound);
    need(lockedText).set_active(false);
}

void HingedDoor::update() {
    const float angle = open ? doorOpenAngle : doorCloseAngle;
    const Quat target = euler(pitch_, 0.0f, angle);
    const Quat current = transform().local_rotation();
    // At rest: the kinematic body need not be posed again.
    if (angle_between_degrees(current, target) < k_land_degrees) return;
    const Quat eased = slerp_clamped(current, target, smooth * frame_time());
    transform().set_local_rotation(angle_between_degrees(eased, target) < k_land_degrees ? target : eased);
}

// Sliding door.

void DoorUpScript::on_start() {
    if (doorBody != nullptr) defaultDoorPosition_ = doorBody->local_position();
    playerStatus_ = player_status_of_main_camera(world());
}

void DoorUpScript::ChangeDoorUpState() {
    if (isLocked && !need(playerStatus_).HasKey(doorName)) {
        need(myFx).play_one_shot(lockedDoorSound);
        start_routine(k_text_active, text_active(*this, &lockedText));
        return;
    }
    open_ = !open_;
    need(myFx).play_one_shot(doorUpSound);
    need(lockedText).set_active(false);
}

void DoorUpScript::update() {
    if (doorBody == nullptr) return;
    const auto axis = static_cast<std::int32_t>(direction);
    if (axis < 0 || axis >= k_axis_count) return;
    Vec3 position = doorBody->local_position();
    const float closed = defaultDoorPosition_[axis];
    const float target = open_ ? closed + openDistance : closed;
    if (position[axis] == target) return; // at rest: the kinematic body need not be posed again
    const float eased = position[axis] + (target - position[axis]) * clamp01(frame_time() * openSpeed);
    position[axis] = glm::abs(target - eased) < k_land_distance ? target : eased;
    doorBody->set_local_position(position);
}

void DoorUpScript::describe(ClassInfo<DoorUpScript>& c) {
    c.field("myFx", &DoorUpScript::myFx)
        .field("doorUpSound", &DoorUpScript::doorUpSound)
        .field("lockedDoorSound", &DoorUpScript::lockedDoorSound)
        .field("isLocked", &DoorUpScript::isLocked)
        .field("doorName", &DoorUpScript::doorName)
        .field("lockedText", &DoorUpScript::lockedText)
        .field("direction", &DoorUpScript::direction,
               {{"x", OpenDirection::x}, {"y", OpenDirection::y}, {"z", OpenDirection::z}})
        .field("openDistance", &DoorUpScript::openDistance)
        .field("openSpeed", &DoorUpScript::openSpeed)
        .field("doorBody", &DoorUpScript::doorBody)
        .read_only("open", &DoorUpScript::open_)
        .read_only("defaultDoorPosition", &DoorUpScript::defaultDoorPosition_)
        .read_only("playerStatus", &DoorUpScript::playerStatus_)
        .op("ChangeDoorUpState", &DoorUpScript::ChangeDoorUpState);
}

// Hangar door.

void HangarDoor::on_trigger_enter(Component& other) {
    const SceneObject& who = other.owner();
    if ((!isLocked && who.compare_tag("Player")) || who.compare_tag("GoodGuy") || who.compare_tag("Enemy"))
        start_routine("OpenDoor", OpenDoor());
}

void HangarDoor::on_trigger_exit(Component& other) {
    if (!isLocked && other.owner().compare_tag("Player")) doorCanClose_ = true;
}

Routine HangarDoor::OpenDoor() {
    while (!doorCanOpen_) co_await next_frame();
    doorCanOpen_ = false;
    clips().play(k_open_clip);
    need(myFx).play_one_shot(doorSoundOpen);
    co_await wait(k_motion_seconds);
    start_routine("CloseDoor", CloseDoor());
}

Routine HangarDoor::CloseDoor() {
    while (!doorCanClose_) co_await next_frame();
    clips().play(k_close_clip);
    need(myFx).play_one_shot(doorSoundClosed);
    co_await wait(k_motion_seconds);
    doorCanClose_ = false;
    doorCanOpen_ = true;
}

ClipPlayer& HangarDoor::clips() const {
    auto* player = owner().get_component<ClipPlayer>();
    if (player == nullptr) throw MissingReference(owner().path() + "/ClipPlayer");
    return *player;
}

void HangarDoor::describe(ClassInfo<HangarDoor>& c) {
    c.field("isLocked", &HangarDoor::isLocked)
        .read_only("doorCanClose", &HangarDoor::doorCanClose_)
        .read_only("doorCanOpen", &HangarDoor::doorCanOpen_)
        .field("myFx", &HangarDoor::myFx)
        .field("doorSoundOpen", &HangarDoor::doorSoundOpen)
        .field("doorSoundClosed", &HangarDoor::doorSoundClosed);
}

} // namespace fieldops
