#include "host/framework/player_motor.hpp"

#include "host/core/log.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/physics/capsule_controller.hpp"
#include "host/physics/collider.hpp"
#include "host/physics/physics_service.hpp"

namespace fieldops {

namespace {

// The horizontal part of a direction, of unit length; zero when it has none.
Vec3 level_direction(Vec3 v) {
    v.y = 0.0f;
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec3(0.0f);
}

} // namespace

void PlayerMotor::describe(ClassInfo<PlayerMotor>& c) {
    c.field("walkSpeed", &PlayerMotor::walkSpeed)
        .field("lookSpeed", &PlayerMotor::lookSpeed)
        .field("capsule", &PlayerMotor::capsule)
        .field("mainObj", &PlayerMotor::mainObj)
        .field("leanObj", &PlayerMotor::leanObj)
        .field("leanCol", &PlayerMotor::leanCol)
        .field("leanAmt", &PlayerMotor::leanAmt)
        .field("leanPos", &PlayerMotor::leanPos)
        .field("inputX", &PlayerMotor::inputX)
        .field("midPos", &PlayerMotor::midPos)
        .field("camDampSpeed", &PlayerMotor::camDampSpeed)
        .field("fallingDistance", &PlayerMotor::fallingDistance)
        .field("dropTime", &PlayerMotor::dropTime)
        .field("moving", &PlayerMotor::moving)
        .field("sprintActive", &PlayerMotor::sprintActive)
        .field("crouched", &PlayerMotor::crouched)
        .field("prone", &PlayerMotor::prone)
        .field("jumping", &PlayerMotor::jumping)
        .field("swimming", &PlayerMotor::swimming);
}

void PlayerMotor::update() {
    CapsuleController* controller = owner().get_component<CapsuleController>();
    if (controller == nullptr) {
        if (!reported_no_controller_) world().log().runtime(owner().path() + ": PlayerMotor needs a CapsuleController");
        reported_no_controller_ = true;
        return;
    }
    const float dt = frame_time();
    if (dt <= 0.0f) return;

    const InputLayer* input = world().service<InputLayer>();
    Vec2 move = input != nullptr ? input->move() : Vec2(0.0f);
    const Vec2 look = input != nullptr ? input->look() : Vec2(0.0f);
    // A diagonal is no faster than a straight walk.
    if (glm::length(move) > 1.0f) move = glm::normalize(move);

    Transform& t = transform();
    if (look.x != 0.0f) t.set_rotation(euler(0.0f, look.x * lookSpeed * dt, 0.0f) * t.rotation());

    const PhysicsService* physics = world().service<PhysicsService>();
    vertical_speed_ += (physics != nullptr ? physics->gravity().y : 0.0f) * dt;

    const Vec3 across = (level_direction(t.right()) * move.x + level_direction(t.forward()) * move.y) * walkSpeed;
    const MoveContacts contacts = controller->move((across + Vec3(0.0f, vertical_speed_, 0.0f)) * dt);
    // Standing stops the fall; a ceiling stops a rise.
    if (contacts.below || (contacts.above && vertical_speed_ > 0.0f)) vertical_speed_ = 0.0f;
}

} // namespace fieldops
