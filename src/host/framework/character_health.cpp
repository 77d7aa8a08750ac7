#include "host/framework/character_health.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

namespace fieldops {

void CharacterHealth::on_create() { initialHitPoints = hitPoints; }

// The listeners are the components there when the hit landed: one that a listener adds is not told. Read in
// place, as components are only ever added to the end: a hit allocates nothing.
template <class F> void CharacterHealth::tell_listeners(std::size_t count, F&& tell) const {
    const auto& components = owner().components();
    for (std::size_t i = 0; i < count && i < components.size(); ++i)
        if (auto* l = dynamic_cast<DamageListener*>(components[i].get())) tell(*l);
}

void CharacterHealth::apply_damage(const DamageInfo& hit) {
    if (dead) return;
    // Judged on the hit points the hit found, before it takes its share.
    const bool provoked =
        hit.attacker != nullptr && !hit.explosion && hitPoints < k_provoked_fraction * initialHitPoints;
    hitPoints -= hit.amount;
    world().trace().hit(owner(), hit.amount);
    const std::size_t heard = owner().components().size();
    tell_listeners(heard, [&](DamageListener& l) { l.on_damaged(hit, provoked); });
    if (hitPoints > 0.0f) return;
    dead = true;
    world().trace().death(owner());
    tell_listeners(heard, [&](DamageListener& l) { l.on_killed(hit); });
    onDeath.fire();
    if (!deathTag.empty()) owner().set_tag(deathTag);
    if (removeOnDeath) world().destroy(&owner());
}

} // namespace fieldops
