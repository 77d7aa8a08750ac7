#pragma once

#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "support/headless_test.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fieldops::testing {

// A headless level with every service, over a content folder of its own per test: the fixture sounds and a
// civilian controller whose "IsHappy" trigger leads to its "Happy" state.
struct MissionsTest : HeadlessTest {
    static constexpr double k_dt = 1.0 / 60.0;

    MissionsTest() : HeadlessTest("missions"), dir(data_dir) {
        std::filesystem::create_directories(dir / "content" / "anims");
        std::filesystem::copy(fixtures_dir() / "sounds", dir / "content" / "sounds");
        std::ofstream(dir / "content" / "anims" / "civilian.json") << R"({ "parameters": { "IsHappy": "trigger" },
  "layers": [ { "states": [ { "name": "Idle", "length": 1, "loop": true }, { "name": "Happy", "length": 3 } ],
                "transitions": [ { "from": "Idle", "to": "Happy", "when": [["IsHappy"]] } ] } ] })";
    }

    // A fresh world with this input script and frame step, class-wide values back at their defaults.
    void boot(std::vector<InputEvent> input = {}, double dt = k_dt) {
        dt_ = dt;
        boot_world({"level0"}, dir / "content", dt, std::move(input), dir / "data");
    }
    // Starts a level given as text at once and runs its first frame.
    void play(const std::string& json) {
        if (!t) boot();
        const LoadResult r = t->load_text(json, "level1");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t->step();
    }
    // Frames covering this much game time at time scale 1.
    void run_for(double seconds) { t->step(static_cast<int>(std::lround(seconds / dt_))); }

    bool active(const std::string& path) const { return at(path).active_self(); }
    // Calls an operation the way a SceneEvent binding would.
    void call(const std::string& path, const std::string& type, const std::string& op) {
        Component* c = at(path).component_named(type);
        if (c == nullptr) throw std::runtime_error("no " + type + " on " + path);
        const OpInfo* info = c->class_desc().op(op);
        if (info == nullptr) throw std::runtime_error(type + " has no operation " + op);
        t->world.call(*c, *info, {});
    }
    std::string class_value(const std::string& type, const std::string& name) const {
        return t->world.registry().find(type)->class_value(name)->text();
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const std::string& e : t->events())
            if (e.rfind("sound ", 0) == 0) out.push_back(e);
        return out;
    }
    void move(const std::string& path, Vec3 position) { at(path).transform().set_position(position); }

    std::filesystem::path dir; // the test's folder: its content and its settings
    double dt_ = k_dt;
};

} // namespace fieldops::testing
