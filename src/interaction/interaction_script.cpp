#include "interaction/interaction_script.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/physics/physics_service.hpp"
#include "interaction/doors.hpp"
#include "interaction/drawers.hpp"
#include "interaction/radio.hpp"
#include "missions/raycast_objectives.hpp"

#include <array>
#include <optional>

namespace fieldops {

namespace {

// What the ray can use: the tag on the object it falls on, and the operation of that tag's component on the
// collider's own object (nothing when the component is not there), in the order they are tested.
struct UseOperation {
    const char* tag;
    void (*use)(SceneObject& struck);
};

template <class C, void (C::*Op)()> void use_on(SceneObject& struck) {
    if (C* c = struck.get_component<C>()) (c->*Op)();
}

constexpr std::array k_use_operations{
    UseOperation{.tag = "Door", .use = use_on<DoorScript, &DoorScript::ChangeDoorState>},
    UseOperation{.tag = "DoorUp", .use = use_on<DoorUpScript, &DoorUpScript::ChangeDoorUpState>},
    UseOperation{.tag = "Drawer", .use = use_on<Drawer, &Drawer::changeState>},
    UseOperation{.tag = "Radio", .use = use_on<Radio, &Radio::ChangeRadioState>},
    UseOperation{.tag = "Objective", .use = use_on<MissionRaycast, &MissionRaycast::ObjectGone>},
};

const UseOperation* operation_for(const SceneObject& target) {
    for (const UseOperation& op : k_use_operations)
        if (target.compare_tag(op.tag)) return &op;
    return nullptr;
}

bool use_went_down(const World& world) {
    const InputLayer* input = world.service<InputLayer>();
    return input != nullptr && input->button_down("Use");
}

} // namespace

void InteractionScript::update() {
    PhysicsService* physics = world().service<PhysicsService>();
    const std::optional<Hit> hit =
        physics != nullptr ? physics->raycast(transform().position(), transform().forward(), k_reach) : std::nullopt;
    if (!hit || hit->object == nullptr) {
        deactivate(handIconObject);
        activate(Crosshair);
        return;
    }
    // A collider moving with a body answers as the body's object.
    const SceneObject& target = hit->body_object != nullptr ? *hit->body_object : *hit->object;
    const UseOperation* operation = operation_for(target);
    if (operation != nullptr) {
        activate(handIconObject);
        deactivate(Crosshair);
    }
    if (!use_went_down(world())) return;
    if (operation != nullptr) operation->use(*hit->object);
}

} // namespace fieldops
