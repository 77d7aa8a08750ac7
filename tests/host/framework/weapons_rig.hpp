#pragma once

#include "host/audio/recording_audio.hpp"
#include "host/core/scene_object.hpp"
#include "host/framework/character_health.hpp"
#include "host/framework/framework_components.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/level_fade_control.hpp"
#include "host/framework/player_camera.hpp"
#include "host/framework/player_status.hpp"
#include "host/framework/weapon_inventory.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/physics/physics_components.hpp"

#include "support/scene_lookup.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops::testing {

// Stands in for the level's fade: counts the player's three calls.
class FadeProbe final : public Component, public LevelFadeControl {
public:
    int started = 0, died = 0, restarted = 0;
    void player_started() override { ++started; }
    void player_died() override { ++died; }
    void restart_from_menu() override { ++restarted; }
    static void describe(ClassInfo<FadeProbe>&) {}
};

// Answers "PickUpItem" and counts bound calls, as a pick-up and a kill mission would.
class UseProbe final : public Component {
public:
    std::vector<SceneObject*> users;
    int counted = 0;
    void PickUpItem(SceneObject* user) { users.push_back(user); }
    void Count() { ++counted; }
    static void describe(ClassInfo<UseProbe>& c) {
        c.op("PickUpItem", &UseProbe::PickUpItem).op("Count", &UseProbe::Count);
    }
};

// Stands in for a friendly NPC the player commands with the use action.
class CommandProbe final : public Component, public CommandTarget {
public:
    bool takesCommands = true;
    int commands = 0;
    bool takes_commands() const override { return takesCommands; }
    void command() override { ++commands; }
    static void describe(ClassInfo<CommandProbe>& c) { c.field("takesCommands", &CommandProbe::takesCommands); }
};

// Stands in for the player camera: only its view mode.
class CameraProbe final : public Component, public PlayerCamera {
public:
    bool thirdPerson = false;
    bool third_person_active() const override { return thirdPerson; }
    bool free_rotating() const override { return false; }
    float zoom_distance() const override { return 0.0f; }
    float current_distance() const override { return 0.0f; }
    float pitch_min() const override { return -90.0f; }
    float pitch_max() const override { return 90.0f; }
    void set_moving_time(float) override {}
    void set_view_underwater(bool) override {}
    void set_constant_looking(bool) override {}
    void set_player_body(SceneObject*, PlayerBody*) override {}
    static void describe(ClassInfo<CameraProbe>& c) { c.field("thirdPerson", &CameraProbe::thirdPerson); }
};

inline const Registry& rig_registry() {
    static const Registry r = [] {
        Registry reg;
        register_physics_components(reg);
        register_framework_components(reg);
        reg.add<FadeProbe>("FadeProbe");
        reg.add<UseProbe>("UseProbe");
        reg.add<CameraProbe>("CameraProbe");
        reg.add<CommandProbe>("CommandProbe");
        return reg;
    }();
    return r;
}

// The player at the origin facing +z, with a capsule around the eye; the weapon root at eye height 1.6 holds
// a silent pistol (ready after 0.4 s, 0.25 s between shots, 50 m) and a scoped rifle (ready after 0.8 s,
// 1 s between shots, 200 m). The fade stand-in sits on an inactive overlay. `more` adds objects. Frames
// are 1/50 s, one physics step each. Input is set on the InputState, which is switched off so that
// nothing else writes it.
struct WeaponsRig : ::testing::Test {
    static constexpr float k_eye = 1.6f;
    static constexpr double k_dt = 0.02;

    WeaponsRig() : t(rig_registry(), {"level0"}, fixtures_dir(), k_dt), physics(t.world), audio(t.world) { t.step(); }
    ~WeaponsRig() override { t.world.end_scene(); }

    // Loads the rig and runs its first frame.
    void load(const std::string& more = "") {
        const LoadResult r = t.load_text(R"({ "objects": [
            { "id": "Overlay", "active": false, "components": [ { "type": "FadeProbe" } ] },
            { "id": "Player", "tag": "Player", "components": [
                { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2, "center": [0, 1, 0] },
                { "type": "InputState", "enabled": false },
                { "type": "PlayerStatus", "weaponObj": "@WeaponRoot" } ],
              "children": [ { "id": "WeaponRoot", "position": [0, 1.6, 0],
                  "components": [ { "type": "WeaponInventory" } ],
                  "children": [
                    { "id": "Pistol", "components": [ { "type": "ActiveWeapon", "damage": 25, "range": 50,
                        "fireInterval": 0.25, "readyTimeAmt": 0.4, "silentShots": true, "fireSound": "sound:beep" } ] },
                    { "id": "Rifle", "components": [ { "type": "ActiveWeapon", "damage": 100, "range": 200,
                        "fireInterval": 1.0, "readyTimeAmt": 0.8, "fpZoomForTp": true, "fireSound": "sound:pickup" } ] }
                  ] } ] })" + more + "] }");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t.step();
    }
    // A box target straight ahead at eye height, `z` m away, with hit points of its own.
    static std::string target(const std::string& id, float z, float hp = 100.0f) {
        return R"(, { "id": ")" + id + R"(", "tag": "Enemy", "position": [0, 1.6, )" + std::to_string(z) +
               R"(], "components": [ { "type": "Collider", "size": [1, 2, 1] },
                   { "type": "CharacterHealth", "hitPoints": )" +
               std::to_string(hp) + " } ] }";
    }

    SceneObject& at(const std::string& path) const { return object_at(t.world, path); }
    template <class C> C& get(const std::string& path) const { return component_at<C>(t.world, path); }
    InputState& input() { return get<InputState>("Player"); }
    PlayerStatus& status() { return get<PlayerStatus>("Player"); }
    WeaponInventory& inventory() { return get<WeaponInventory>("Player/WeaponRoot"); }
    ActiveWeapon& pistol() { return get<ActiveWeapon>("Player/WeaponRoot/Pistol"); }
    ActiveWeapon& rifle() { return get<ActiveWeapon>("Player/WeaponRoot/Rifle"); }
    FadeProbe& fade() { return get<FadeProbe>("Overlay"); }
    float now() const { return static_cast<float>(t.world.clock().game_time()); }
    // Steps until the weapon in the hands is ready.
    void until_ready() {
        for (int i = 0; i < 200 && !inventory().weapon_ready(); ++i) t.step();
    }
    // One frame with a press that lasts only that frame, as the InputState gives presses.
    void press(bool InputState::*button) {
        input().*button = true;
        t.step();
        input().*button = false;
    }

    TestWorld t;
    BulletPhysics physics;
    RecordingAudio audio;
    ServiceHandle physics_installed = t.world.install<PhysicsService>(physics);
    ServiceHandle audio_installed = t.world.install<AudioService>(audio);
};

} // namespace fieldops::testing
