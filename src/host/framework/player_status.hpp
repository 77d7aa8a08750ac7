#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

#include <string>
#include <vector>

namespace fieldops {

// The player's state that other components ask about: the weapon root, aiming, the key ring, hit points.
class PlayerStatus final : public Component {
public:
    SceneObject* weaponObj = nullptr;
    bool zoomed = false;        // aiming or zoomed
    bool unparentedRoot = true; // the player object is normally unparented (else a child of the motor's mainObj)
    float hitPoints = 100.0f;
    float maximumHitPoints = 100.0f;
    std::vector<std::string> keys; // the key ring

    void GiveKey(std::string key);
    bool HasKey(const std::string& key) const;

    static void describe(ClassInfo<PlayerStatus>& c) {
        c.field("weaponObj", &PlayerStatus::weaponObj)
            .field("zoomed", &PlayerStatus::zoomed)
            .field("unparentedRoot", &PlayerStatus::unparentedRoot)
            .field("hitPoints", &PlayerStatus::hitPoints)
            .field("maximumHitPoints", &PlayerStatus::maximumHitPoints)
            .field("keys", &PlayerStatus::keys)
            .op("GiveKey", &PlayerStatus::GiveKey);
    }
};

} // namespace fieldops
