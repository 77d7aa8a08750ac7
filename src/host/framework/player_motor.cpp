/*
 * Moves the player's capsule once a frame: input settles the stance, the stance decides the pace
 * and whether a jump may start, and a single controller move carries both the horizontal and
 * vertical speed. Velocity, ground contact, fall distance and lean are then derived from where
 * that move ended, and the camera is told last. Stance changes and jumps come before the move, so
 * they rely on the ground contact of the previous one.
 */
#include "host/framework/player_motor.hpp"

#include "host/core/log.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/player_camera.hpp"
#include "host/input/input_layer.hpp"
#include "host/physics/capsule_controller.hpp"
#include "host/physics/collider.hpp"
#include "host/physics/physics_service.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

namespace {

constexpr float k_moving_speed = 0.1f;   // m/s across the ground that counts as moving
// Has to stay above the centre shift of a stance change, which also falls between two recorded
// positions: going from 1.8 m to 0.6 m moves the centre by 0.6 m.
constexpr float k_abrupt_move = 1.0f;    // m the player may be carried between two frames without a view snap
constexpr float k_lean_probe = 0.2f;     // m: radius of the head that leans out
constexpr float k_lean_settled = 0.005f; // a lean this close to its target is at it
constexpr float k_swim_ease = 4.0f;      // 1/s: how fast the vertical speed in water follows the input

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
        .field("sprintSpeed", &PlayerMotor::sprintSpeed)
        .field("crouchSpeed", &PlayerMotor::crouchSpeed)
        .field("proneSpeed", &PlayerMotor::proneSpeed)
        .field("swimSpeed", &PlayerMotor::swimSpeed)
        .field("jumpSpeed", &PlayerMotor::jumpSpeed)
        .field("crouchHeight", &PlayerMotor::crouchHeight)
        .field("proneHeight", &PlayerMotor::proneHeight)
        .field("eyeBelowTop", &PlayerMotor::eyeBelowTop)
        .field("leanDistance", &PlayerMotor::leanDistance)
        .field("leanSpeed", &PlayerMotor::leanSpeed)
        .field("waterLevel", &PlayerMotor::waterLevel)
        .field("cameraObj", &PlayerMotor::cameraObj)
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

// The tag is tried only when the parents hold no motor; a tagged object without one gives null.
PlayerMotor* PlayerMotor::of_rig(const SceneObject& from) {
    if (PlayerMotor* m = from.get_component_in_parent<PlayerMotor>()) return m;
    const SceneObject* player = from.world().find_with_tag("Player");
    return player != nullptr ? player->get_component<PlayerMotor>() : nullptr;
}

void PlayerMotor::on_create() {
    // A player placed under another object sits there normally.
    if (mainObj == nullptr) mainObj = owner().parent();
}

void PlayerMotor::on_start() {
    // Has to be read before any stance change, because set_stance overwrites the controller's
    // height and this is then the only record of the standing one.
    if (const CapsuleController* controller = owner().get_component<CapsuleController>())
        stand_height_ = controller->height;
    // Eye height above the capsule's centre, which is where the transform sits: a height of 1.8
    // with the eyes 0.1 below the top gives 0.8.
    midPos = stance_height(stance_) / 2.0f - eyeBelowTop;
    // Starting from the present height keeps a player who begins in the air from being measured
    // against an unrelated one.
    air_peak_ = transform().position().y;
}

float PlayerMotor::stance_height(Stance s) const {
    switch (s) {
    case Stance::Crouch: return crouchHeight;
    case Stance::Prone: return proneHeight;
    case Stance::Stand: break;
    }
    return stand_height_;
}

// Resizes the capsule around fixed feet. False means something overhead blocked the growth and
// nothing was changed; shrinking needs no room and does not fail.
bool PlayerMotor::set_stance(CapsuleController& controller, Stance to) {
    const float from_height = controller.height;
    // A capsule cannot be shorter than its two round ends: with radius 0.4, a wanted height of 0.5
    // becomes 0.8.
    const float to_height = std::max(stance_height(to), 2.0f * controller.radius);
    Transform& t = transform();
    if (to_height > from_height) {
        // Room to grow into, above the head.
        if (PhysicsService* physics = world().service<PhysicsService>()) {
            const Capsule now{t.position(), controller.radius, from_height};
            // As the feet stay, the whole growth goes upward: from 1.0 to 1.8 the present capsule
            // is swept up 0.8 plus the skin.
            const float rise = to_height - from_height + CapsuleController::k_skin;
            if (physics->sweep_capsule(owner(), now, Vec3(0.0f, rise, 0.0f))) return false;
        }
    }
    // Half the difference, because the position is the centre: growing by 0.8 lifts it by 0.4.
    t.translate(Vec3(0.0f, (to_height - from_height) / 2.0f, 0.0f)); // the feet stay
    controller.height = to_height;
    if (capsule != nullptr) capsule->height = to_height;
    stance_ = to;
    crouched = to == Stance::Crouch;
    prone = to == Stance::Prone;
    return true;
}

// At most one request is served a frame, in the order prone, crouch, jump, sprint. A blocked one
// leaves the stance as it was.
void PlayerMotor::update_stance(CapsuleController& controller, const InputState* in) {
    if (swimming) {
        // Tried again every frame in water until there is room to stand.
        if (stance_ != Stance::Stand) set_stance(controller, Stance::Stand);
        return;
    }
    if (in == nullptr) return;
    if (in->pronePress) {
        if (stance_ == Stance::Prone) {
            // Under a ceiling too low for standing, crouching is tried; if that is blocked too,
            // the player stays prone.
            if (!set_stance(controller, Stance::Stand)) set_stance(controller, Stance::Crouch);
        } else if (grounded_) {
            set_stance(controller, Stance::Prone);
        }
    } else if (in->crouchPress) {
        // From prone this rises to a crouch, not to standing.
        set_stance(controller, stance_ == Stance::Crouch ? Stance::Stand : Stance::Crouch);
    } else if (in->jumpPress && stance_ != Stance::Stand) {
        // Jump gets a low player up a stance instead.
        set_stance(controller, stance_ == Stance::Prone ? Stance::Crouch : Stance::Stand);
    } else if (in->sprintHold && in->moveY > 0.0f && stance_ == Stance::Crouch) {
        set_stance(controller, Stance::Stand);
    }
}

// How far, in metres, the head can move to the given side (1 right, -1 left) before it meets
// something, at most leanDistance.
float PlayerMotor::lean_room(float side) const {
    PhysicsService* physics = world().service<PhysicsService>();
    if (physics == nullptr) return leanDistance;
    const Transform& t = transform();
    const Capsule head{t.position() + Vec3(0.0f, midPos, 0.0f), k_lean_probe, 0.0f};
    const std::optional<Hit> hit =
        physics->sweep_capsule(owner(), head, level_direction(t.right()) * side * leanDistance);
    // Stops a skin's width short of the obstacle, and at zero when the head already touches it.
    return hit ? std::max(hit->distance - CapsuleController::k_skin, 0.0f) : leanDistance;
}

void PlayerMotor::update_lean(const InputState* in, float dt) {
    float target = 0.0f;
    // Holding both sides cancels out to an upright target.
    if (in != nullptr && grounded_ && !sprintActive && !swimming && stance_ != Stance::Prone)
        target = float(in->leanRightHold) - float(in->leanLeftHold);
    if (target != 0.0f && leanDistance > 0.0f) {
        // Scales the target to the free room: 0.2 m of a 0.5 m lean gives 0.4. A lean of 0.8 to
        // that side then drops to 0.4 at once, while one to the other side eases across.
        target *= std::min(1.0f, lean_room(target) / leanDistance);
        // A wall pushes the head back in at once.
        if (leanAmt * target > 0.0f && std::abs(leanAmt) > std::abs(target)) leanAmt = target;
    }
    leanAmt = ease_toward(leanAmt, target, leanSpeed * dt);
    // Landing exactly on the target matters: the lean collider below is switched off only when
    // leanAmt is exactly zero.
    if (std::abs(leanAmt - target) < k_lean_settled) leanAmt = target;
    leanPos = leanAmt * leanDistance;

    const Transform& t = transform();
    if (leanObj != nullptr)
        leanObj->transform().set_position(t.position() + level_direction(t.right()) * leanPos + Vec3(0, midPos, 0));
    if (leanCol != nullptr) leanCol->set_enabled(leanAmt != 0.0f);
}

void PlayerMotor::update() {
    CapsuleController* controller = owner().get_component<CapsuleController>();
    if (controller == nullptr) {
        if (!reported_no_controller_) world().log().runtime(owner().path() + ": PlayerMotor needs a CapsuleController");
        reported_no_controller_ = true;
        return;
    }
    const float dt = frame_time();
    // Also protects the velocity below, which divides by dt.
    if (dt <= 0.0f) return;

    InputState* in = owner().get_component<InputState>();
    // Without an InputState the move still comes from the InputLayer, but stances, sprinting,
    // jumping and leaning need the component.
    const RigInput input = InputState::read(in, world());
    // Only longer vectors are shortened: (1, 1) becomes about (0.71, 0.71), while a half-pushed
    // stick keeps its slower pace.
    Vec2 move = input.move;
    // A diagonal is no faster than a straight walk.
    if (glm::length(move) > 1.0f) move = glm::normalize(move);
    inputX = move.x;

    Transform& t = transform();
    // The motor turns itself only when nothing else does; with a look controller active the yaw
    // would be applied twice.
    if (in == nullptr && !turned_by_look_) {
        const InputLayer* layer = world().service<InputLayer>();
        const float yaw = layer != nullptr ? layer->look().x : 0.0f;
        if (yaw != 0.0f) t.set_rotation(euler(0.0f, yaw * lookSpeed * dt, 0.0f) * t.rotation());
    }

    // 1. Water and stance.
    swimming = t.position().y < waterLevel;
    // Taken before update_stance, which may stand the player up on this very jump press; checked
    // afterwards, the same press would also launch the jump.
    const bool was_low = stance_ != Stance::Stand;
    update_stance(*controller, in);
    midPos = stance_height(stance_) / 2.0f - eyeBelowTop;

    // 2. Pace.
    sprintActive = in != nullptr && in->sprintHold && move.y > 0.0f && stance_ == Stance::Stand && !swimming;
    float speed = walkSpeed;
    if (swimming) speed = swimSpeed;
    else if (sprintActive) speed = sprintSpeed;
    else if (stance_ == Stance::Crouch) speed = crouchSpeed;
    else if (stance_ == Stance::Prone) speed = proneSpeed;
    // Levelled axes keep a tilted body from walking into the ground or losing speed.
    const Vec3 across = (level_direction(t.right()) * move.x + level_direction(t.forward()) * move.y) * speed;

    // 3. Up and down: swimming floats at the wanted rise, otherwise a jump from the ground, then gravity.
    if (swimming) {
        jumping = false;
        // Half the swimming speed up or down: a swimSpeed of 4 gives 2. Both held, or no
        // InputState, means holding the depth.
        const float wanted = in != nullptr ? (float(in->jumpHold) - float(in->crouchHold)) * swimSpeed * 0.5f : 0.0f;
        // The speed carries over from the air, so a plunge is slowed gradually instead of stopping
        // at the surface.
        vertical_speed_ = ease_toward(vertical_speed_, wanted, k_swim_ease * dt);
    } else {
        // A press that raised the stance is spent on that.
        if (in != nullptr && in->jumpPress && grounded_ && !was_low && stance_ == Stance::Stand) {
            // Set, not added, so that leftover vertical speed does not change the jump.
            vertical_speed_ = jumpSpeed;
            jumping = true;
        }
        const PhysicsService* physics = world().service<PhysicsService>();
        // Added on the ground too: the move then presses slightly downward, which lets it meet the
        // floor again and keep grounded_ true.
        vertical_speed_ += (physics != nullptr ? physics->gravity().y : 0.0f) * dt;
    }

    // 4. The move.
    const Vec3 before = t.position();
    // Put somewhere else since the last move (a teleport, a respawn): the view jumps with the player.
    const bool put_elsewhere = last_position_ && glm::distance(*last_position_, before) > k_abrupt_move;
    const MoveContacts contacts = controller->move((across + Vec3(0.0f, vertical_speed_, 0.0f)) * dt);
    // Standing stops the fall; a ceiling stops a rise.
    if (contacts.below || (contacts.above && vertical_speed_ > 0.0f)) vertical_speed_ = 0.0f;
    const Vec3 after = t.position();
    // Taken from the distance really covered, so a player pushing against a wall does not count as
    // moving.
    velocity_ = (after - before) / dt;
    grounded_ = contacts.below;
    moving = glm::length(Vec3(velocity_.x, 0.0f, velocity_.z)) > k_moving_speed;

    // 5. The fall: measured from the highest point since the feet left the ground.
    if (grounded_ || swimming) {
        if (grounded_) jumping = false;
        // Water resets the peak as well, so a drop after leaving it is not measured from a height
        // reached before the swim.
        air_peak_ = after.y;
        fallingDistance = 0.0f;
    } else {
        air_peak_ = std::max(air_peak_, after.y);
        // Jumping from 0 up to 1.2 and coming down to 0.5 gives 0.7. The frame of landing already
        // reads zero again.
        fallingDistance = air_peak_ - after.y;
    }

    // 6. Lean.
    update_lean(in, dt);
    tell_camera(after, put_elsewhere);
}

void PlayerMotor::tell_camera(Vec3 position, bool put_elsewhere) {
    // Recorded even without a camera; otherwise one found later would be told of a jump measured
    // from an outdated position.
    last_position_ = position;
    PlayerCamera* camera = this->camera();
    if (camera == nullptr) return;
    if (put_elsewhere) camera->set_moving_time(now());
    // Tests the eyes, whereas swimming tests the centre: with water at 0, a centre at -0.2 and
    // midPos 0.8, the player swims with the view still above the surface.
    camera->set_view_underwater(position.y + midPos < waterLevel);
}

} // namespace fieldops
