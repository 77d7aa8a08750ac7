#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

#include <vector>

namespace fieldops {

// One weapon of the player's inventory. Times are game times.
class ActiveWeapon final : public Component {
public:
    float damage = 25.0f;
    float range = 100.0f;          // m
    float fireInterval = 0.15f;    // s between shots
    bool fpZoomForTp = false;      // aims through first person even in third person (a scope)
    bool silentShots = false;      // shots make no noise NPCs hear
    float shootStartTime = -10.0f; // game time of the last shot
    float readyTimeAmt = 0.4f;     // s from being switched to until it can fire or zoom
    float meleeSwingDelay = 0.0f;  // > 0 while a melee swing is under way
    float releaseTimer = -10.0f;   // game time of the last release of the fire button

    static void describe(ClassInfo<ActiveWeapon>& c) {
        c.field("damage", &ActiveWeapon::damage)
            .field("range", &ActiveWeapon::range)
            .field("fireInterval", &ActiveWeapon::fireInterval)
            .field("fpZoomForTp", &ActiveWeapon::fpZoomForTp)
            .field("silentShots", &ActiveWeapon::silentShots)
            .field("shootStartTime", &ActiveWeapon::shootStartTime)
            .field("readyTimeAmt", &ActiveWeapon::readyTimeAmt)
            .field("meleeSwingDelay", &ActiveWeapon::meleeSwingDelay)
            .field("releaseTimer", &ActiveWeapon::releaseTimer);
    }
};

// The weapons under the weapon root and which one is in the hands.
class WeaponInventory final : public Component {
public:
    std::vector<ActiveWeapon*> weapons;
    ActiveWeapon* currentWeaponComponent = nullptr;
    float switchTime = 0.0f; // game time the current weapon was switched to
    bool offhandThrowActive = false;

    static void describe(ClassInfo<WeaponInventory>& c) {
        c.field("weapons", &WeaponInventory::weapons)
            .field("currentWeaponComponent", &WeaponInventory::currentWeaponComponent)
            .field("switchTime", &WeaponInventory::switchTime)
            .field("offhandThrowActive", &WeaponInventory::offhandThrowActive);
    }
};

} // namespace fieldops
