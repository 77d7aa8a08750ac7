#pragma once

#include "app/registration.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/framework/character_health.hpp"
#include "host/framework/player_motor.hpp"
#include "host/physics/bullet_physics.hpp"
#include "npc/ai.hpp"
#include "npc/faction_registry.hpp"

#include "support/scene_lookup.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fieldops::testing {

// The framework's NPC pieces as a level meets them: the game's registry, the NPC fixtures' content, physics
// and recorded sound, the
// player (capsule 2 m high, its motor and status switched off so that the test sets their state), the main
// camera whose controller names the player, and "NPC Manager". With no navigation mesh the NPCs never get past
// their spawn: they stand idle where they are placed, set up and on the roll, and the tests drive the pieces
// directly. Frames are 1/50 s, one physics step each.
struct NpcFrameworkRig : ::testing::Test {
    static constexpr double k_dt = 0.02;
    static constexpr float k_capsule_height = 2.0f; // m: NPCs aim at the player's chest, a quarter up it

    explicit NpcFrameworkRig(std::filesystem::path content = fixtures_dir() / "npc")
        : t(game_registry(), {"level0"}, std::move(content), k_dt), physics(t.world), audio(t.world) {}
    ~NpcFrameworkRig() override { t.world.end_scene(); }

    // One NPC of a faction at x, z, with extra AI fields (", \"huntPlayer\": true"), components and health fields.
    static std::string npc(const std::string& id, int faction, float x, float z, const std::string& ai_fields = "",
                           const std::string& components = "", const std::string& health_fields = "") {
        return R"(, { "id": ")" + id + R"(", "tag": "Enemy", "position": [)" + std::to_string(x) + ", 0, " +
               std::to_string(z) + R"(], "components": [
                   { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0] },
                   { "type": "NavAgent" }, { "type": "NpcWeapon", "spread": 0 },
                   { "type": "StateMachine", "controller": "anim:npc" },
                   { "type": "CharacterHealth")" +
               health_fields + R"( }, { "type": "AI", "factionNum": )" + std::to_string(faction) + ai_fields + " }" +
               components + " ] }";
    }

    // The rig with the player at x, z and `more` objects, through its first frames; the trace starts afresh.
    void load(const std::string& more, float player_x = 0.0f, float player_z = -50.0f) {
        t.trace.clear();
        const LoadResult r = t.load_text(R"({ "objects": [
            { "id": "Player", "tag": "Player", "layer": 8, "position": [)" +
                                         std::to_string(player_x) + ", 0, " + std::to_string(player_z) + R"(],
              "components": [
                { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2, "center": [0, 1, 0] },
                { "type": "PlayerMotor", "capsule": "@Player/Collider", "enabled": false },
                { "type": "PlayerStatus", "weaponObj": "@WeaponRoot", "enabled": false } ],
              "children": [ { "id": "WeaponRoot", "position": [0, 1.6, 0], "components": [ { "type": "WeaponInventory" } ] } ] },
            { "id": "Camera", "components": [ { "type": "Camera", "main": true },
                { "type": "CameraControl", "playerObj": "@Player", "weaponObj": "@WeaponRoot", "enabled": false } ] },
            { "id": "NPC Manager", "components": [ { "type": "FactionRegistry" } ] })" +
                                         more + "] }");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t.step(2);
    }
    // The NPCs in scene order.
    std::vector<AI*> npcs() const {
        std::vector<AI*> out;
        t.world.scene()->for_each_in_order([&out](SceneObject& o) {
            if (AI* a = o.get_component<AI>()) out.push_back(a);
        });
        return out;
    }

    SceneObject& at(const std::string& path) const { return object_at(t.world, path); }
    template <class C> C& get(const std::string& path) const { return component_at<C>(t.world, path); }
    AI& ai(const std::string& path) const { return get<AI>(path); }
    FactionRegistry& registry() const { return get<FactionRegistry>("NPC Manager"); }
    PlayerMotor& motor() const { return get<PlayerMotor>("Player"); }
    float now() const { return static_cast<float>(t.world.clock().game_time()); }
    // Trace events of one kind ("shot", "hit", ...), without their stamps.
    std::vector<std::string> events(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& e : t.events())
            if (e.starts_with(kind + " ")) out.push_back(e);
        return out;
    }

    TestWorld t;
    BulletPhysics physics;
    RecordingAudio audio;
    ServiceHandle physics_installed = t.world.install<PhysicsService>(physics);
    ServiceHandle audio_installed = t.world.install<AudioService>(audio);
};

} // namespace fieldops::testing
