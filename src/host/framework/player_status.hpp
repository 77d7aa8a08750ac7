#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

#include <string>
#include <vector>

namespace fieldops {

class LevelFadeControl;

// A character the player commands with the use action (a friendly NPC that follows on use): implemented by
// the game's NPC behaviour, a component of the object the use ray hits or of one of its parents.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Whether it takes the player's commands now.
    virtual bool takes_commands() const = 0;
    // One new press of the use action while the player aims at it.
    virtual void command() = 0;

protected:
    CommandTarget() = default;
    CommandTarget(const CommandTarget&) = default;
    CommandTarget& operator=(const CommandTarget&) = default;
};

// The player's state that other components ask about: the weapon root, aiming, the key ring, hit points.
// It also carries the use action, a ray along the view (the weapon root's forward from its position) that
// commands a CommandTarget it hits, or else sends "PickUpItem" with the player object to a "Usable" object;
// and it drives the level's fade: the fade is the scene component implementing LevelFadeControl, told when
// the player starts, dies or restarts the map.
class PlayerStatus final : public Component {
public:
    SceneObject* weaponObj = nullptr;
    bool zoomed = false;        // the player aims or zooms: the zoom button is held with a weapon in the hands
    bool unparentedRoot = true; // the player object is normally unparented (else a child of the motor's mainObj)
    float hitPoints = 100.0f;
    float maximumHitPoints = 100.0f; // carried for the content
    std::vector<std::string> keys;   // the key ring
    bool dead = false;
    float useRange = 3.0f; // m

    // Puts a key on the ring unless the ring holds it already.
    void GiveKey(std::string key);
    bool HasKey(const std::string& key) const;
    // At zero or below the player dies, once; hits after death do nothing.
    void ApplyDamage(float amount);
    // Bound to the in-game menu's restart button.
    void RestartMap();

    static void describe(ClassInfo<PlayerStatus>& c) {
        c.field("weaponObj", &PlayerStatus::weaponObj)
            .field("zoomed", &PlayerStatus::zoomed)
            .field("unparentedRoot", &PlayerStatus::unparentedRoot)
            .field("hitPoints", &PlayerStatus::hitPoints)
            .field("maximumHitPoints", &PlayerStatus::maximumHitPoints)
            .field("keys", &PlayerStatus::keys)
            .field("dead", &PlayerStatus::dead)
            .field("useRange", &PlayerStatus::useRange)
            .op("GiveKey", &PlayerStatus::GiveKey)
            .op("ApplyDamage", &PlayerStatus::ApplyDamage)
            .op("RestartMap", &PlayerStatus::RestartMap);
    }

protected:
    void on_start() override;
    void update() override;

private:
    void use();

    LevelFadeControl* level_fade() const;

    LevelFadeControl* fade_ = nullptr; // lives as long as the scene, as this component does
    bool looked_for_fade_ = false;     // fade_ is what the scene holds, found or not
};

} // namespace fieldops
