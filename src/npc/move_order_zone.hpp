#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/reflection.hpp"

#include <string>
#include <vector>

namespace fieldops {

class AI;

// A trigger zone tied to one NPC, which fires once: when an object with `tag` (the player) stays inside it
// while the NPC is enabled and not already on its way, the NPC is ordered to `point` (running with `run`)
// and speaks one of `clips`; once it has arrived it turns to face the player and the zone switches itself
// off.
class MoveOrderZone final : public Component {
public:
    AI* npc = nullptr;
    SceneObject* point = nullptr; // the goal
    std::string tag = "Player";
    bool run = false;
    std::vector<SoundRef> clips;

    static void describe(ClassInfo<MoveOrderZone>& c);

protected:
    void on_trigger_stay(Component& other) override;
    void update() override;

private:
    bool ordered_ = false; // the NPC is on its way
};

} // namespace fieldops
