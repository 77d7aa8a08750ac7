#include "host/framework/character_health.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

namespace fieldops {

void CharacterHealth::on_create() { initialHitPoints = hitPoints; }

std::vector<DamageListener*> CharacterHealth::listeners() const {
    std::vector<DamageListener*> out;
    for (const auto& c : owner().components())
        if (auto* l = dynamic_cast<DamageListener*>(c.get())) out.push_back(l);
    return out;
}

void CharacterHealth::apply_damage(const DamageInfo& hit) {
    if (dead) return;
    // Judged on the hit points the hit found, before it takes its share.
    const bool provoked =
        hit.attacker != nullptr && !hit.explosion && hitPoints < k_provoked_fraction * initialHitPoints;
    hitPoints -= hit.amount;
    world().trace().hit(owner(), hit.amount);
    const std::vector<DamageListener*> heard = listeners();
    for (DamageListener* l : heard) l->on_damaged(hit, provoked);
    if (hitPoints > 0.0f) return;
    dead = true;
    world().trace().death(owner());
    for (DamageListener* l : heard) l->on_killed(hit);
    onDeath.fire();
    if (!deathTag.empty()) owner().set_tag(deathTag);
    if (removeOnDeath) world().destroy(&owner());
}

} // namespace fieldops
