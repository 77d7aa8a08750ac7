/*
 * Sets up what the navigation tests share: a registry with the physics and navigation components,
 * a clean cache folder, and a world with both services installed. A test builds a NavWorld, calls
 * load_yard(), then fetches the level's agents or spawns more and steps `t`. The order of
 * NavWorld's members carries its setup and teardown.
 */
#pragma once

#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/nav/nav_components.hpp"
#include "host/nav/recast_navigation.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/physics/physics_components.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fieldops::testing {

inline const Registry& nav_registry() {
    static const Registry r = [] {
        Registry reg;
        register_physics_components(reg);
        register_nav_components(reg);
        return reg;
    }();
    return r;
}

// A fresh, empty folder under the build tree for one test's cache files.
inline std::filesystem::path nav_cache_dir(const std::string& name) {
    // Leftovers of an earlier run are deleted first, or a first load could find a cache file
    // already there. Two tests must not share a name.
    const std::filesystem::path dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "nav" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A world with physics and navigation, stepping one physics step (0.02 s) per frame.
struct NavWorld {
    explicit NavWorld(std::filesystem::path cache = {}, NavCrowdParams params = {})
        : t(nav_registry(), {"level0"}, fixtures_dir(), 0.02), physics(t.world),
          nav(t.world, std::move(cache), params) {}
    // Runs before any member is destroyed, so the scene ends while both services are still
    // installed.
    ~NavWorld() { t.world.end_scene(); }

    void load_yard() {
        const LoadResult r = t.load_fixture("nav/walled_yard.json");
        // A failed ASSERT only returns from this function; the calling test goes on.
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }
    NavAgent& agent(const std::string& name) {
        // The name must belong to an object of the loaded scene that has a NavAgent, since the
        // result is dereferenced.
        SceneObject* o = t.world.find_path(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->get_component<NavAgent>();
    }
    // A new agent standing at `at`.
    NavAgent& spawn(const std::string& name, Vec3 at) {
        SceneObject& o = t.world.create_object(name);
        // Placed before the component is added, so the agent starts out at `at` and not at the
        // origin.
        o.transform().set_position(at);
        return t.world.add_component<NavAgent>(o);
    }

    // Members are built top down and destroyed bottom up: the services need the world, and the
    // handles go before the services they installed.
    TestWorld t;
    BulletPhysics physics;
    RecastNavigation nav;
    ServiceHandle physics_installed = t.world.install<PhysicsService>(physics);
    ServiceHandle nav_installed = t.world.install<NavigationService>(nav);
};

} // namespace fieldops::testing
