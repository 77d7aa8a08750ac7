#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/reflection.hpp"

#include <cstdint>
#include <vector>

namespace fieldops {

class InputState;
class PlayerStatus;

// One weapon of the player's inventory, on its own object under the weapon root; only the weapon in the
// hands has its object active. A shot is a hit scan along the weapon root's forward from its position (the
// root hangs under the view, so that is where the player looks), hurting the first CharacterHealth on the
// hit object or its parents. Times are game times.
class ActiveWeapon final : public Component {
public:
    float damage = 25.0f;
    float range = 100.0f;          // m
    float fireInterval = 0.15f;    // s between shots
    bool fpZoomForTp = false;      // aims through first person even in third person (a scope)
    bool silentShots = false;      // carried for the content
    float shootStartTime = -10.0f; // game time of the last shot
    float readyTimeAmt = 0.4f;     // s from being switched to until it can fire or zoom
    float meleeSwingDelay = 0.0f;  // > 0 while a melee swing is under way: the swing's time left, s
    float releaseTimer = -10.0f;   // game time of the last release of the fire button
    SoundRef fireSound;            // played at the weapon at each shot
    float fireVolume = 1.0f;       // 0..1
    float meleeDamage = 50.0f;
    float meleeRange = 1.5f; // m
    float meleeTime = 0.6f;  // s a swing lasts

    static void describe(ClassInfo<ActiveWeapon>& c) {
        c.field("damage", &ActiveWeapon::damage)
            .field("range", &ActiveWeapon::range)
            .field("fireInterval", &ActiveWeapon::fireInterval)
            .field("fpZoomForTp", &ActiveWeapon::fpZoomForTp)
            .field("silentShots", &ActiveWeapon::silentShots)
            .field("shootStartTime", &ActiveWeapon::shootStartTime)
            .field("readyTimeAmt", &ActiveWeapon::readyTimeAmt)
            .field("meleeSwingDelay", &ActiveWeapon::meleeSwingDelay)
            .field("releaseTimer", &ActiveWeapon::releaseTimer)
            .field("fireSound", &ActiveWeapon::fireSound)
            .field("fireVolume", &ActiveWeapon::fireVolume)
            .field("meleeDamage", &ActiveWeapon::meleeDamage)
            .field("meleeRange", &ActiveWeapon::meleeRange)
            .field("meleeTime", &ActiveWeapon::meleeTime);
    }
};

// The weapons under the weapon root and which one is in the hands. It sits on the weapon root, below the
// player object whose InputState it reads: fire (held), melee, grenade and select-next.
class WeaponInventory final : public Component {
public:
    std::vector<ActiveWeapon*> weapons;             // in selection order; empty takes the ActiveWeapons below the root
    ActiveWeapon* currentWeaponComponent = nullptr; // unset starts with the first weapon
    float switchTime = 0.0f;                        // game time the current weapon was switched to
    bool offhandThrowActive = false;                // a grenade throw is under way
    float throwTime = 1.0f;                         // s a grenade throw lasts

    // Puts the weapon at that index (into weapons) in the hands; out of range, or the one in the hands,
    // changes nothing.
    void SelectWeapon(int index);
    void SelectNextWeapon();
    // Switched long enough ago, and no melee swing or throw under way.
    bool weapon_ready() const;
    // This frame's switching, firing, swing and throw, once a frame: the player's status runs it before
    // its own frame step, so everything below the player sees the weapon settled for the frame.
    void step_frame();

    static void describe(ClassInfo<WeaponInventory>& c) {
        c.field("weapons", &WeaponInventory::weapons)
            .field("currentWeaponComponent", &WeaponInventory::currentWeaponComponent)
            .field("switchTime", &WeaponInventory::switchTime)
            .field("offhandThrowActive", &WeaponInventory::offhandThrowActive)
            .field("throwTime", &WeaponInventory::throwTime)
            .op("SelectWeapon", &WeaponInventory::SelectWeapon)
            .op("SelectNextWeapon", &WeaponInventory::SelectNextWeapon);
    }

protected:
    void on_start() override;
    void update() override { step_frame(); }

private:
    void put_in_hands(ActiveWeapon* weapon);
    void fire(ActiveWeapon& weapon);
    void swing(ActiveWeapon& weapon);
    // The first CharacterHealth on what the view ray hits within range, hurt by amount.
    void hit_along_view(float range, float amount);

    PlayerStatus* player_ = nullptr;
    bool fire_was_held_ = false;
    std::uint64_t stepped_frame_ = ~std::uint64_t{0};
    float throw_end_ = 0.0f;
};

} // namespace fieldops
