/*
 * Moves drawers in two ways. Drawer fixes its closed and open positions at start, then slides on
 * each physics step toward the one isOpen selects, so its operations only set a flag. DrawerScript
 * instead hands its own flag to a state machine every frame and plays a sound on each change.
 */
#include "interaction/drawers.hpp"

#include "host/anim/state_machine.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/clock.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"

#include <glm/geometric.hpp>

namespace fieldops {

namespace {

constexpr float k_physics_step = static_cast<float>(Clock::kPhysicsStep); // s

// A straight step from `from` toward `to` of at most max_step, landing on `to` when that is within reach.
Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
    const Vec3 offset = to - from;
    const float distance = glm::length(offset);
    // Returning `to` itself prevents overshoot: from 0 to 1 with max_step 0.3 gives 0.3, 0.6, 0.9,
    // then 1. The zero test keeps a negative max_step from leading to a division by zero.
    if (distance <= max_step || distance == 0.0f) return to;
    return from + offset / distance * max_step;
}

} // namespace

void Drawer::describe(ClassInfo<Drawer>& c) {
    c.read_only("positionClosed", &Drawer::positionClosed)
        .read_only("positionOpen", &Drawer::positionOpen)
        .field("isOpen", &Drawer::isOpen)
        .field("openDistance", &Drawer::openDistance)
        .field("openSpeed", &Drawer::openSpeed)
        .read_only("openDirection", &Drawer::openDirection)
        .op("changeState", &Drawer::changeState)
        .op("openDrawer", &Drawer::openDrawer)
        .op("closeDrawer", &Drawer::closeDrawer);
}

void Drawer::on_start() {
    openDirection = transform().forward();
    const Vec3 placed = transform().position();
    // The placed pose is one end and the other is derived from it, once. With forward (0, 0, 1)
    // and openDistance 0.5, a drawer placed closed at z = 2 opens to z = 1.5.
    if (isOpen) {
        positionOpen = placed;
        positionClosed = placed + openDirection * openDistance;
    } else {
        positionClosed = placed;
        positionOpen = placed - openDirection * openDistance;
    }
}

// The target is chosen afresh each step, so a flag flipped mid-slide turns the drawer back from
// where it is.
void Drawer::physics_step() {
    const Vec3 here = transform().position();
    const Vec3* target = nullptr;
    if (isOpen && glm::distance(here, positionOpen) > k_arrived) target = &positionOpen;
    else if (!isOpen && glm::distance(here, positionClosed) > k_arrived) target = &positionClosed;
    if (target == nullptr) return;
    transform().set_position(move_towards(here, *target, openSpeed * k_physics_step));
}

void DrawerScript::describe(ClassInfo<DrawerScript>& c) {
    c.read_only("drawerStateMachine", &DrawerScript::drawerStateMachine)
        .field("open", &DrawerScript::open)
        .field("myFx", &DrawerScript::myFx)
        .field("doorSound", &DrawerScript::doorSound)
        .op("ChangeDrawerState", &DrawerScript::ChangeDrawerState);
}

void DrawerScript::on_start() { drawerStateMachine = owner().get_component<StateMachine>(); }

void DrawerScript::update() { need(drawerStateMachine).set_bool("isOpen", open); }

void DrawerScript::ChangeDrawerState() {
    open = !open;
    need(myFx).play_one_shot(doorSound);
}

} // namespace fieldops
