#pragma once

namespace fieldops {

// A component that moves its object under the runtime: a rigid body, a character's capsule, a navigation
// agent. Trigger volumes report a pair only when an enabled mover sits on the object of one of its colliders
// or above it, so level geometry that merely overlaps a zone, or a zone inside another, never enters it.
// A new kind of mover inherits this and the trigger code needs no edit.
class RuntimeMover {
protected:
    RuntimeMover() = default;
    ~RuntimeMover() = default;
};

} // namespace fieldops
