#pragma once

#include "app/registration.hpp"
#include "host/anim/anim_library.hpp"
#include "host/anim/state_machine.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/core/scene_object.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/weapon_inventory.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/nav/navigation_service.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/render/recording_debug_shapes.hpp"
#include "npc/ai.hpp"
#include "support/scene_lookup.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace fieldops::testing {

// A navigation mesh that is the square floor |x|, |z| <= half_extent at height 0, on which agents walk
// straight at their speed: what the NPC's routines ask of navigation, without a level to plan through. A
// point high above the floor (a ledge) is off the mesh.
class FlatFloorNav final : public NavigationService {
public:
    static constexpr float k_step = 0.02f;    // s, the physics step the crowd moves in
    static constexpr float k_arrived = 0.05f; // m from the destination: the path is done
    static constexpr float k_reach = 1.0f;    // m above the floor a point may be and still be on the mesh

    explicit FlatFloorNav(float half_extent) : half_extent_(half_extent) {}

    bool has_mesh() override { return true; }
    std::optional<Vec3> nearest_point(Vec3 p) override {
        if (std::abs(p.x) > half_extent_ || std::abs(p.z) > half_extent_ || p.y > k_reach) return std::nullopt;
        return Vec3(p.x, 0.0f, p.z);
    }
    const NavStats& stats() const override { return stats_; }
    // An agent placed off the floor stands where it is, off the mesh, for good.
    int add_agent(const NavAgentParams&, Vec3 position) override {
        const std::optional<Vec3> on = nearest_point(position);
        Agent added;
        added.state.position = on.value_or(position);
        added.state.on_mesh = on.has_value();
        agents_.push_back(added);
        return static_cast<int>(agents_.size()) - 1;
    }
    void remove_agent(int slot) override { agents_[static_cast<std::size_t>(slot)] = {}; }
    std::optional<Vec3> move_agent(int slot, Vec3 target) override {
        const std::optional<Vec3> on = nearest_point(target);
        Agent& a = agents_[static_cast<std::size_t>(slot)];
        if (!on || !a.state.on_mesh) return std::nullopt;
        a.destination = *on;
        a.state.has_path = glm::distance(*on, a.state.position) > k_arrived;
        a.state.remaining_distance = glm::distance(*on, a.state.position);
        return on;
    }
    void stop_agent(int slot) override {
        Agent& a = agents_[static_cast<std::size_t>(slot)];
        a.destination.reset();
        a.state.has_path = false;
        a.state.velocity = Vec3(0.0f);
    }
    void warp_agent(int slot, Vec3 position) override {
        Agent& a = agents_[static_cast<std::size_t>(slot)];
        const std::optional<Vec3> on = nearest_point(position);
        a.state.position = on.value_or(position);
        a.state.on_mesh = on.has_value();
        a.destination.reset();
        a.state.has_path = false;
    }
    NavAgentState step_agent(int slot, const NavAgentParams& params, bool stopped) override {
        Agent& a = agents_[static_cast<std::size_t>(slot)];
        a.state.velocity = Vec3(0.0f);
        if (a.destination && !stopped) {
            const Vec3 to = *a.destination - a.state.position;
            const float left = glm::length(to);
            const float step = params.speed * k_step;
            if (left <= step) a.state.position = *a.destination;
            else a.state.position += to / left * step, a.state.velocity = to / left * params.speed;
            a.state.remaining_distance = glm::distance(*a.destination, a.state.position);
            a.state.has_path = a.state.remaining_distance > k_arrived;
        }
        return a.state;
    }
    NavAgentState agent_state(int slot) const override { return agents_[static_cast<std::size_t>(slot)].state; }

private:
    struct Agent {
        NavAgentState state;
        std::optional<Vec3> destination;
    };
    float half_extent_;
    NavStats stats_;
    std::vector<Agent> agents_;
};

// One NPC scene: a floor (the only static geometry, so the only ground a navigation mesh is built on), the main camera
// whose controller names the player, the player (a capsule on the floor, a lean object beside its head, and a weapon
// root holding one gun), the "NPC Manager", and what the test adds. Frames are 0.02 s, one physics step each. The
// player's components are switched off, so a test sets their fields as the player would.
struct AiTest : ::testing::Test {
    static constexpr double k_dt = 0.02;
    static constexpr float k_floor_half_extent = 50.0f; // m

    AiTest()
        : t(game_registry(), {"level0"}, fixtures_dir() / "npc", k_dt), physics(t.world),
          anims(t.world.content().dir()), audio(t.world), nav(k_floor_half_extent) {
        t.step(); // the clock's first frame counts no time
    }
    ~AiTest() override { t.world.end_scene(); }

    // An NPC with the rig it expects (agent, collider, state machine, weapon, health) and these AI fields.
    static std::string npc(const std::string& id, Vec3 at, const std::string& ai_fields = "",
                           const std::string& more_components = "") {
        return R"({ "id": ")" + id + R"(", "position": )" + vec(at) + R"(, "components": [
            { "type": "NavAgent", "radius": 0.4 }, { "type": "Body", "kinematic": true },
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0] },
            { "type": "StateMachine", "controller": "anim:npc" },
            { "type": "NpcWeapon" }, { "type": "CharacterHealth" },
            { "type": "AI")" +
               (ai_fields.empty() ? "" : ", " + ai_fields) + " }" + more_components + "] }";
    }
    static std::string vec(Vec3 v) {
        return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
    }

    // Loads the scene with the player at `player` and the objects given, and runs its first frame.
    void load(const std::vector<std::string>& objects, Vec3 player = Vec3(0.0f, 0.0f, 40.0f)) {
        std::string json = R"({ "objects": [
            { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [100, 1, 100] } ] },
            { "id": "Camera", "components": [ { "type": "Camera", "main": true },
                { "type": "CameraControl", "enabled": false, "playerObj": "@Player", "weaponObj": "@WeaponRoot" } ] },
            { "id": "Player", "tag": "Player", "position": )" +
                           vec(player) + R"(, "components": [
                { "type": "Body", "kinematic": true },
                { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2, "center": [0, 1, 0] },
                { "type": "PlayerMotor", "enabled": false, "capsule": "@Player/Collider", "leanObj": "@Lean",
                  "leanCol": "@Lean/Collider" } ],
              "children": [
                { "id": "Lean", "position": [0.8, 1.5, 0],
                  "components": [ { "type": "Collider", "shape": "sphere", "radius": 0.2 } ] },
                { "id": "WeaponRoot", "position": [0, 1.5, 0],
                  "components": [ { "type": "WeaponInventory", "enabled": false,
                                    "currentWeaponComponent": "@Gun/ActiveWeapon" } ],
                  "children": [ { "id": "Gun", "components": [ { "type": "ActiveWeapon", "enabled": false } ] } ] } ] },
            { "id": "NPC Manager", "components": [ { "type": "FactionRegistry" } ] })";
        for (const std::string& o : objects) json += ",\n" + o;
        json += "] }";
        const LoadResult r = t.load_text(json);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t.step();
    }

    // Runs frames for this many seconds of game time.
    void run(float seconds) { t.step(static_cast<int>(std::lround(seconds / k_dt))); }
    // Runs until the NPC's spawn routine is done and its first second of grace has passed.
    void settle() { run(1.2f); }

    SceneObject& at(const std::string& path) const { return object_at(t.world, path); }
    template <class C> C& get(const std::string& path) const { return component_at<C>(t.world, path); }
    AI& ai(const std::string& path = "Npc") const { return get<AI>(path); }
    int anim_state(const std::string& path = "Npc") const {
        return get<StateMachine>(path).get_int(ai_tuning::k_anim_state_param);
    }
    Vec3 where(const std::string& path = "Npc") const { return at(path).transform().position(); }
    std::size_t shots() const {
        std::size_t n = 0;
        for (const std::string& e : t.events()) n += e.starts_with("shot ") ? 1 : 0;
        return n;
    }
    PlayerMotor& player() const { return get<PlayerMotor>("Player"); }
    ActiveWeapon& gun() const { return get<ActiveWeapon>("Player/WeaponRoot/Gun"); }
    float now() const { return t.world.clock().now(); }

    // Sounds started since the scene began, by clip name ("taunt1").
    std::vector<std::string> clips_played() const {
        std::vector<std::string> out;
        for (const SoundRecord& r : audio.records()) out.push_back(r.clip);
        return out;
    }
    long count_played(const std::string& clip) const {
        const auto names = clips_played();
        return std::count(names.begin(), names.end(), clip);
    }
    std::vector<std::string> log_lines_with(const std::string& text) const {
        std::vector<std::string> out;
        for (const std::string& line : t.log())
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }

    TestWorld t;
    BulletPhysics physics;
    AnimLibrary anims;
    RecordingAudio audio;
    FlatFloorNav nav;
    RecordingDebugShapes shapes;
    ServiceHandle physics_installed = t.world.install<PhysicsService>(physics);
    ServiceHandle anims_installed = t.world.install<AnimLibrary>(anims);
    ServiceHandle audio_installed = t.world.install<AudioService>(audio);
    ServiceHandle nav_installed = t.world.install<NavigationService>(nav);
    ServiceHandle shapes_installed = t.world.install<DebugShapes>(shapes);
};

} // namespace fieldops::testing
