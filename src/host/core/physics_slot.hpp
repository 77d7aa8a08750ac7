#pragma once

#include <vector>

namespace fieldops {

class Component;
class SceneObject;

enum class TriggerPhase { Enter, Stay, Exit };

// One trigger callback for the components of receiver; other is the collider component on the other side.
struct TriggerEvent {
    TriggerPhase phase;
    SceneObject* receiver;
    Component* other;
};

// The slot a physics world plugs into. The world calls step() once per fixed step, after the physics-step
// hooks, then delivers the trigger events the step produced in the order given.
class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    virtual void step(float dt) = 0;
    virtual void take_trigger_events(std::vector<TriggerEvent>& out) = 0;
    // The object or component is going away at the end of this frame; drop anything that points at it.
    virtual void forget(SceneObject& /*object*/) {}
};

} // namespace fieldops
