#pragma once

#include "host/core/world.hpp"
#include "host/framework/aim_down_sights.hpp"
#include "host/framework/input_state.hpp"
#include "host/framework/look_controller.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/view_animator.hpp"
#include "host/framework/weapon_sway.hpp"
#include "host/framework/world_origin_shift.hpp"
#include "host/input/scripted_input.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/physics/physics_components.hpp"

#include "support/test_world.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fieldops::testing {

inline InputEvent at_frame(long long frame, std::string action, std::vector<float> values, std::string name = {}) {
    return InputEvent{frame, std::nullopt, std::move(action), std::move(name), std::move(values)};
}
inline InputEvent button(long long frame, std::string action, std::string name) {
    return at_frame(frame, std::move(action), {}, std::move(name));
}

// The physics components and the player's movement and view components.
inline const Registry& player_registry() {
    static const Registry r = [] {
        Registry reg;
        register_physics_components(reg);
        reg.add<InputState>("InputState");
        reg.add<PlayerMotor>("PlayerMotor");
        reg.add<LookController>("LookController");
        reg.add<ViewAnimator>("ViewAnimator");
        reg.add<AimDownSights>("AimDownSights");
        reg.add<WeaponSway>("WeaponSway");
        reg.add<WorldOriginShift>("WorldOriginShift");
        return reg;
    }();
    return r;
}

// A world for the player's components: physics stepped once per frame (frames of 0.02 s) and scripted input
// that a test can replace while the scene runs.
struct PlayerTestWorld {
    explicit PlayerTestWorld(const Registry& registry)
        : t(registry, {"level0"}, fixtures_dir(), 0.02), physics(t.world) {
        t.step(); // the clock's first frame counts no time
    }
    ~PlayerTestWorld() {
        t.world.end_scene();
        t.world.set_time_scale(1.0f);
    }

    // New input from the next frame on, its frames counted from there (the world's count runs on).
    void play(std::vector<InputEvent> script) {
        for (InputEvent& e : script) *e.frame += static_cast<long long>(t.world.frame()) + 1;
        input_installed.reset();
        input = std::make_unique<ScriptedInput>(t.world, InputScript{std::move(script)});
        input_installed = t.world.install<InputLayer>(*input);
    }

    TestWorld t;
    BulletPhysics physics;
    ServiceHandle physics_installed = t.world.install<PhysicsService>(physics);
    std::unique_ptr<ScriptedInput> input;
    ServiceHandle input_installed;
};

} // namespace fieldops::testing
