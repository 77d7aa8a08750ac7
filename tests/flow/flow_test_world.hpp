#pragma once

#include "app/headless_services.hpp"
#include "app/registration.hpp"
#include "host/core/scene_object.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fieldops::testing {

inline const Registry& game_registry() {
    static const Registry registry = [] {
        Registry r;
        register_game_components(r);
        return r;
    }();
    return registry;
}

// A headless game over the flow fixtures (scenes "level0", "MenuLevel", "LevelA" with a pause menu, "LevelB"
// with nothing that resets the time scale) with every headless service: a settings file of its own per
// test, recording audio, ads and platform, and scripted input.
struct FlowTest : ::testing::Test {
    static inline const std::vector<std::string> k_build{"level0", "MenuLevel", "LevelA", "LevelB"};

    FlowTest() {
        data_dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "flow" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(data_dir);
    }
    ~FlowTest() override {
        services.reset();
        t.reset();
    }

    // A fresh world with this input; the settings file stays from the previous boot, as between two runs.
    void boot(std::vector<InputEvent> input = {}) {
        services.reset();
        t = std::make_unique<TestWorld>(game_registry(), k_build, fixtures_dir() / "flow");
        services = std::make_unique<HeadlessServices>(t->world, data_dir, InputScript{std::move(input)});
    }
    // Starts a scene given as text at once, standing in for the scene of that build index; a first frame runs.
    void play(const std::string& json, int build_index = 2) {
        if (!t) boot();
        const LoadResult r = t->load_text(json, k_build[static_cast<std::size_t>(build_index)], build_index);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t->step();
    }
    SceneObject& at(const std::string& path) const {
        SceneObject* o = t->world.find_path(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class C> C& get(const std::string& path) const {
        C* c = at(path).get_component<C>();
        if (c == nullptr) throw std::runtime_error("no component on " + path);
        return *c;
    }
    SettingsStore& store() { return services->store(); }
    float time_scale() const { return t->world.time_scale(); }
    float volume() const { return t->world.service<AudioService>()->listener_volume(); }
    std::string scene() const { return t->world.scene()->name(); }
    // A key or button tap in a frame, as a script gives it.
    static InputEvent tap(long long frame, std::string name) {
        return {frame, std::nullopt, "tap", std::move(name), {}};
    }
    static InputEvent press(long long frame, std::string name) {
        return {frame, std::nullopt, "press", std::move(name), {}};
    }

    std::filesystem::path data_dir;
    std::unique_ptr<TestWorld> t;
    std::unique_ptr<HeadlessServices> services;
};

} // namespace fieldops::testing
