#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// An NPC's gun. A shot is a hit scan from the NPC's eye toward where its AI last perceived its target,
// strayed at random inside a cone of `spread`, that hurts the first character it meets (a CharacterHealth,
// or the player's status, on the hit part or a parent) with the NPC as the attacker. The shot sounds at
// the NPC and traces "shot".
class NpcWeapon final : public Component {
public:
    float damage = 10.0f;
    float range = 100.0f; // m
    SoundRef fireSound;
    float spread = 2.0f; // degrees: the widest a shot strays from the aim line

    // One shot; an NPC without its AI has no aim and fires nothing.
    void FireShot();

    static void describe(ClassInfo<NpcWeapon>& c) {
        c.field("damage", &NpcWeapon::damage)
            .field("range", &NpcWeapon::range, {.range = ValueRange{.min = 0.0f, .max = 1e6f}})
            .field("fireSound", &NpcWeapon::fireSound)
            .field("spread", &NpcWeapon::spread, {.range = ValueRange{.min = 0.0f, .max = 180.0f}})
            .op("FireShot", &NpcWeapon::FireShot);
    }
};

} // namespace fieldops
