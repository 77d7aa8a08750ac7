#pragma once

#include "app/headless_services.hpp"
#include "app/registration.hpp"
#include "host/core/scene_object.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fieldops::testing {

// A headless world with every service over the fixture content: physics for the camera's obstacle cast and
// scripted input for the axes and keys the cameras read.
struct ViewTest : ::testing::Test {
    ViewTest() {
        data_dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "view" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(data_dir);
    }
    ~ViewTest() override {
        services.reset();
        t.reset();
    }

    static const Registry& registry() {
        static const Registry r = [] {
            Registry out;
            register_game_components(out);
            return out;
        }();
        return r;
    }

    void boot(std::vector<InputEvent> input = {}, double dt = 1.0 / 60.0,
              const std::filesystem::path& content = fixtures_dir()) {
        services.reset();
        dt_ = dt;
        t = std::make_unique<TestWorld>(registry(), std::vector<std::string>{"level0"}, content, dt);
        services = std::make_unique<HeadlessServices>(t->world, data_dir, InputScript{std::move(input)});
    }
    // Starts a scene given as text at once; no frame runs yet.
    void load(const std::string& json) {
        if (!t) boot();
        const LoadResult r = t->load_text(json, "level1");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }
    void step(int frames = 1) { t->step(frames); }
    void run_for(double seconds) { t->step(static_cast<int>(seconds / dt_ + 0.5)); }
    float now() const { return t->world.clock().now(); }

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

    std::filesystem::path data_dir;
    double dt_ = 1.0 / 60.0;
    std::unique_ptr<TestWorld> t;
    std::unique_ptr<HeadlessServices> services;
};

} // namespace fieldops::testing
