#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_event.hpp"

namespace fieldops {

// Hit points of a character (an NPC, a target); at zero it dies once and fires onDeath, which kill missions
// bind to.
class CharacterHealth final : public Component {
public:
    float hitPoints = 100.0f;
    float initialHitPoints = 100.0f;
    bool dead = false;
    SceneEvent onDeath;

    static void describe(ClassInfo<CharacterHealth>& c) {
        c.field("hitPoints", &CharacterHealth::hitPoints)
            .field("initialHitPoints", &CharacterHealth::initialHitPoints)
            .field("dead", &CharacterHealth::dead)
            .field("onDeath", &CharacterHealth::onDeath);
    }
};

} // namespace fieldops
