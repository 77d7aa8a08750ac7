#pragma once

#include "host/audio/audio_service.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_event.hpp"

#include <string>

namespace fieldops {

class PlayerStatus;

// What the two pick-ups share: the set-up that lets the player walk through them, the sound, and letting go
// of what is stuck in them before they go. Collected by the framework's use action ("PickUpItem").
class Pickup : public Component {
public:
    static constexpr float k_sound_volume = 0.75f;
    static constexpr float k_sound_blend = 1.0f; // fully positional
    static constexpr float k_sound_pitch = 1.0f;
    static constexpr float k_sound_min_distance = 1.0f;   // m
    static constexpr float k_sound_max_distance = 500.0f; // m

    bool removeOnUse = true; // carried for the content
    SoundRef pickupSound;

    // Impact marks go back to the pool and arrows drop to the ground, instead of going with the pick-up.
    void FreePooledObjects();

protected:
    void on_start() override;
    // The end of every pick-up: its sound at its position, what is stuck in it freed, the object removed.
    void finish_pick_up();

    Transform* myTransform = nullptr;
    PlayerStatus* playerStatus = nullptr;
};

// A key lying in the level: picking it up puts itemName on the player's key ring.
class KeyPickup final : public Pickup {
public:
    std::string itemName; // the doorName of the doors it opens

    void PickUpItem(SceneObject* user);

    static void describe(ClassInfo<KeyPickup>& c);
};

// Any other pick-up: picking it up fires its two lists.
class SimplePickup final : public Pickup {
public:
    SceneEvent onDie_1{SceneEvent::FiredBy{"PickUpItem"}};
    SceneEvent onDie_2{SceneEvent::FiredBy{"PickUpItem"}};

    void PickUpItem(SceneObject* user);

    static void describe(ClassInfo<SimplePickup>& c);
};

} // namespace fieldops
