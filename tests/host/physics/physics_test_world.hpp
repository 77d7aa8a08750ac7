/*
 * Gives the physics tests a recording trigger listener and a ready world. The probes in a loaded
 * scene write to one static list, which the fixture points at its own calls for the life of a
 * test. A test loads a scene, which is settled with one step, then changes it and reads back the
 * callbacks of each later frame.
 */
#pragma once

#include "host/core/json_source.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/physics/collider.hpp"
#include "host/physics/physics_components.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops::testing {

// Writes every trigger callback it gets as "receiver phase other" into a shared list.
class TriggerProbe final : public Component {
public:
    // Static because scenes create the probes from JSON by type name, so a test has no chance to
    // hand each one a list. While it is null, callbacks are dropped.
    static inline std::vector<std::string>* sink = nullptr;
    static void describe(ClassInfo<TriggerProbe>&) {}

protected:
    void on_trigger_enter(Component& other) override { note("enter", other); }
    void on_trigger_stay(Component& other) override { note("stay", other); }
    void on_trigger_exit(Component& other) override { note("exit", other); }

private:
    void note(const char* phase, Component& other) {
        if (sink != nullptr) sink->push_back(owner().name() + " " + phase + " " + other.owner().name());
    }
};

inline const Registry& physics_registry() {
    static const Registry r = [] {
        Registry reg;
        register_physics_components(reg);
        reg.add<TriggerProbe>("TriggerProbe");
        return reg;
    }();
    return r;
}

// A world stepping one fixed physics step (0.02 s) per frame, with the Bullet service installed.
struct PhysicsWorldFixture : ::testing::Test {
    PhysicsWorldFixture() : t(physics_registry(), {"level0"}, fixtures_dir(), 0.02), physics(t.world) {
        TriggerProbe::sink = &calls;
    }
    ~PhysicsWorldFixture() override {
        // calls is declared last and so destroyed first, before the world: from here on a late
        // callback finds null instead of a dead list.
        TriggerProbe::sink = nullptr;
        t.world.end_scene();
    }

    void load(const std::string& json) {
        const LoadResult r = t.load_text(json);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t.step();
        // The settling step's callbacks are dropped, so a test sees only what it causes itself.
        calls.clear();
    }
    SceneObject& at(const std::string& path) {
        SceneObject* o = t.world.find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // The callbacks of one more frame.
    std::vector<std::string> step() {
        calls.clear();
        t.step();
        return calls;
    }

    TestWorld t;
    BulletPhysics physics;
    ServiceHandle installed = t.world.install<PhysicsService>(physics);
    std::vector<std::string> calls;
};

} // namespace fieldops::testing
