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
    hitPoints -= hit.amount;
    const std::vector<DamageListener*> heard = listeners();
    for (DamageListener* l : heard) l->on_damaged(hit);
    if (hitPoints > 0.0f) return;
    dead = true;
    for (DamageListener* l : heard) l->on_killed(hit);
    onDeath.fire();
    if (!deathTag.empty()) owner().set_tag(deathTag);
    if (removeOnDeath) world().destroy(&owner());
}

} // namespace fieldops
