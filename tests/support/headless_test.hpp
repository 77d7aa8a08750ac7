#pragma once

#include "app/headless_services.hpp"
#include "app/registration.hpp"
#include "support/scene_lookup.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fieldops::testing {

// A headless game for one test: the shipping registry, every headless service, and a settings folder of the
// test's own under the build tree (`area` groups the folders), kept between boots as between two runs.
struct HeadlessTest : ::testing::Test {
    explicit HeadlessTest(const std::string& area) {
        data_dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / area /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(data_dir);
    }
    ~HeadlessTest() override {
        services.reset();
        t.reset();
    }
    HeadlessTest(const HeadlessTest&) = delete;
    HeadlessTest& operator=(const HeadlessTest&) = delete;

    // A fresh world (class-wide values at their defaults) over this content, with this input and step.
    void boot_world(std::vector<std::string> build, const std::filesystem::path& content, double dt,
                    std::vector<InputEvent> input, const std::filesystem::path& settings_dir,
                    const Registry& registry = game_registry()) {
        services.reset();
        t = std::make_unique<TestWorld>(registry, std::move(build), content, dt);
        services = std::make_unique<HeadlessServices>(t->world, settings_dir, InputScript{std::move(input)});
    }

    // A key or button pressed (held until released) or tapped (down one frame) in a frame, as a script gives it.
    static InputEvent press(long long frame, std::string name) {
        return {frame, std::nullopt, "press", std::move(name), {}};
    }
    static InputEvent tap(long long frame, std::string name) {
        return {frame, std::nullopt, "tap", std::move(name), {}};
    }

    SceneObject* find(const std::string& path) const { return t->world.find_path(path); }
    SceneObject& at(const std::string& path) const { return object_at(t->world, path); }
    template <class C> C& get(const std::string& path) const { return component_at<C>(t->world, path); }

    std::filesystem::path data_dir;
    std::unique_ptr<TestWorld> t;
    std::unique_ptr<HeadlessServices> services;
};

} // namespace fieldops::testing
