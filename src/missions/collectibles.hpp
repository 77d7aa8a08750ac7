#pragma once

#include "host/anim/state_machine.hpp"
#include "host/audio/audio_service.hpp"
#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_event.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/physics/collider.hpp"

namespace fieldops {

// How the player takes a collectible.
enum class TakenWhen {
    UseHeldInside, // "Use" held while a "Player" collider is inside the volume, checked each physics step
    PlayerEnters,  // a "Player" collider enters the volume; no button
};

// What tells the members of the collectible family apart.
struct CollectibleNames {
    const char* type;
    const char* sound;   // field: the clip played where the item was taken
    float removal_delay; // s of game time between taking the item and removing it
    TakenWhen when;
    bool cheers; // a civilian: has an animator, set "IsHappy" when rescued
};

// A mission item the player takes. Taking it switches its collider off, so it is taken once, plays its sound
// at its position, fires onDie (which the level binds to a counted mission) and removes the item after a
// short delay. Until then it keeps its tag, so its mission still counts it as open.
template <const CollectibleNames& N> class CollectibleOf final : public Component {
public:
    static constexpr const CollectibleNames& names = N;

    SceneEvent onDie;
    SoundRef sound;
    StateMachine* animator = nullptr; // the civilians only; replaced by the one on this object

    static void describe(ClassInfo<CollectibleOf>& c) {
        c.field("onDie", &CollectibleOf::onDie).field(N.sound, &CollectibleOf::sound);
        if constexpr (N.cheers) c.field("animator", &CollectibleOf::animator);
    }

protected:
    // (Members reached through owner() and world() name their templates: this is a template, and *this is
    // dependent.)
    void on_start() override {
        m_Collider = owner().template get_component<Collider>();
        if constexpr (N.cheers) animator = owner().template get_component<StateMachine>();
    }
    void on_trigger_enter(Component& other) override {
        if constexpr (N.when == TakenWhen::PlayerEnters) {
            if (!taken() && other.owner().compare_tag("Player")) take();
        }
    }
    void on_trigger_stay(Component& other) override {
        if constexpr (N.when == TakenWhen::UseHeldInside) offer(other);
    }

private:
    void offer(Component& other) {
        if (taken()) return;
        if (!button_held(world(), "Use")) return;
        if (!other.owner().compare_tag("Player")) return;
        take();
    }
    void take() {
        need(m_Collider).set_enabled(false);
        if constexpr (N.cheers) {
            if (animator != nullptr) animator->set_trigger("IsHappy");
        }
        start_routine("waitForAnim", waitForAnim());
        play_clip_at(world(), sound, transform().position());
        onDie.fire();
    }
    // Contacts of one step arrive together: a second collider in the same step must not take it again.
    bool taken() const { return m_Collider != nullptr && !m_Collider->enabled(); }
    Routine waitForAnim() {
        co_await wait(N.removal_delay);
        world().destroy(&owner());
    }

    Collider* m_Collider = nullptr;
};

inline constexpr CollectibleNames k_ammo_collect{.type = "AmmoCollect",
                                                 .sound = "ammoSound",
                                                 .removal_delay = 1.0f,
                                                 .when = TakenWhen::UseHeldInside,
                                                 .cheers = false};
inline constexpr CollectibleNames k_briefcase_collect{.type = "BriefcaseCollect",
                                                      .sound = "briefcaseSound",
                                                      .removal_delay = 1.0f,
                                                      .when = TakenWhen::UseHeldInside,
                                                      .cheers = false};
inline constexpr CollectibleNames k_food_collect{.type = "FoodCollect",
                                                 .sound = "foodSound",
                                                 .removal_delay = 1.0f,
                                                 .when = TakenWhen::UseHeldInside,
                                                 .cheers = false};
inline constexpr CollectibleNames k_gas_collect{.type = "GasCollect",
                                                .sound = "gasSound",
                                                .removal_delay = 1.0f,
                                                .when = TakenWhen::UseHeldInside,
                                                .cheers = false};
inline constexpr CollectibleNames k_fuse_collect{.type = "FuseCollect",
                                                 .sound = "fuseSound",
                                                 .removal_delay = 0.1f,
                                                 .when = TakenWhen::UseHeldInside,
                                                 .cheers = false};
// Plays its ammoSound, the field name the content uses.
inline constexpr CollectibleNames k_mission_collect{.type = "MissionCollect",
                                                    .sound = "ammoSound",
                                                    .removal_delay = 0.1f,
                                                    .when = TakenWhen::UseHeldInside,
                                                    .cheers = false};
inline constexpr CollectibleNames k_page_collect{.type = "PageCollect",
                                                 .sound = "PageSound",
                                                 .removal_delay = 0.1f,
                                                 .when = TakenWhen::UseHeldInside,
                                                 .cheers = false};
inline constexpr CollectibleNames k_teddy_collect{.type = "TeddyCollect",
                                                  .sound = "teddySound",
                                                  .removal_delay = 0.1f,
                                                  .when = TakenWhen::UseHeldInside,
                                                  .cheers = false};
// Stays for its happy animation before it leaves.
inline constexpr CollectibleNames k_save_civilian{.type = "SaveCivilian",
                                                  .sound = "saveSound",
                                                  .removal_delay = 3.0f,
                                                  .when = TakenWhen::UseHeldInside,
                                                  .cheers = true};
inline constexpr CollectibleNames k_bomb_defuse{.type = "BombDefuse",
                                                .sound = "bombSound",
                                                .removal_delay = 0.05f,
                                                .when = TakenWhen::PlayerEnters,
                                                .cheers = false};

using AmmoCollect = CollectibleOf<k_ammo_collect>;
using BriefcaseCollect = CollectibleOf<k_briefcase_collect>;
using FoodCollect = CollectibleOf<k_food_collect>;
using GasCollect = CollectibleOf<k_gas_collect>;
using FuseCollect = CollectibleOf<k_fuse_collect>;
using MissionCollect = CollectibleOf<k_mission_collect>;
using PageCollect = CollectibleOf<k_page_collect>;
using TeddyCollect = CollectibleOf<k_teddy_collect>;
using SaveCivilian = CollectibleOf<k_save_civilian>;
using BombDefuse = CollectibleOf<k_bomb_defuse>;

} // namespace fieldops
