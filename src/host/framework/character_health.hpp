#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_event.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace fieldops {

// One hit as the damaged character's own behaviour sees it.
struct DamageInfo {
    float amount = 0.0f;
    SceneObject* attacker = nullptr; // the shooter's object; null for damage from the scene (an operation)
    bool explosion = false;
};

// What a character's behaviour (an NPC's agent) hears of its health: implemented by a component on the same
// object as the CharacterHealth.
class DamageListener {
public:
    virtual ~DamageListener() = default;
    // Each hit while alive, the killing one included, after the hit points went down. `provoked`: the hit
    // came from an attacker, was no explosion, and found the character already badly hurt (below
    // CharacterHealth::k_provoked_fraction of its initial hit points), so that it may turn on the attacker.
    virtual void on_damaged(const DamageInfo& hit, bool provoked) = 0;
    // Once, at death, before onDeath fires.
    virtual void on_killed(const DamageInfo& hit) = 0;

protected:
    DamageListener() = default;
    DamageListener(const DamageListener&) = default;
    DamageListener& operator=(const DamageListener&) = default;
};

// Hit points of a character (an NPC, a target); at zero or below it dies once and fires onDeath, which kill
// missions bind to. A kill mission counts the active objects with its tag, so a dead character can give up
// its tag (deathTag) or its object (removeOnDeath) for the count to fall. Every hit traces "hit", the death
// "death".
class CharacterHealth final : public Component {
public:
    // A character shrugs off its first wounds; below this share of its initial hit points a hit makes it
    // answer its attacker.
    static constexpr float k_provoked_fraction = 0.65f;

    float hitPoints = 100.0f;
    float initialHitPoints = 100.0f; // taken from hitPoints when the character is created
    bool dead = false;
    SceneEvent onDeath;
    std::string deathTag;       // the tag the object takes at death; empty keeps its tag
    bool removeOnDeath = false; // the object is destroyed at death (at the end of that frame)

    // Damage from the scene (a trap, a scripted kill): no attacker.
    void ApplyDamage(float amount) { apply_damage(DamageInfo{amount, nullptr, false}); }
    // Hits after death do nothing.
    void apply_damage(const DamageInfo& hit);

    static void describe(ClassInfo<CharacterHealth>& c) {
        c.field("hitPoints", &CharacterHealth::hitPoints)
            .field("initialHitPoints", &CharacterHealth::initialHitPoints)
            .field("dead", &CharacterHealth::dead)
            .field("onDeath", &CharacterHealth::onDeath)
            .field("deathTag", &CharacterHealth::deathTag)
            .field("removeOnDeath", &CharacterHealth::removeOnDeath)
            .op("ApplyDamage", &CharacterHealth::ApplyDamage);
    }

protected:
    void on_create() override;

private:
    template <class F> void tell_listeners(std::size_t count, F&& tell) const;
};

} // namespace fieldops
