#pragma once

#include "host/core/scene_object.hpp"
#include "support/headless_test.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fieldops::testing {

// A headless game over the flow fixtures (scenes "level0", "MenuLevel", "LevelA" with a pause menu, "LevelB"
// with nothing that resets the time scale) with every headless service: a settings file of its own per
// test, recording audio, ads and platform, and scripted input.
struct FlowTest : HeadlessTest {
    static inline const std::vector<std::string> k_build{"level0", "MenuLevel", "LevelA", "LevelB"};

    FlowTest() : HeadlessTest("flow") {}

    // A fresh world with this input; the settings file stays from the previous boot, as between two runs.
    void boot(std::vector<InputEvent> input = {}) {
        boot_world(k_build, fixtures_dir() / "flow", 1.0 / 60.0, std::move(input), data_dir);
    }
    // Starts a scene given as text at once, standing in for the scene of that build index; a first frame runs.
    void play(const std::string& json, int build_index = 2) {
        if (!t) boot();
        const LoadResult r = t->load_text(json, k_build[static_cast<std::size_t>(build_index)], build_index);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t->step();
    }
    SettingsStore& store() { return services->store(); }
    float time_scale() const { return t->world.time_scale(); }
    float volume() const { return t->world.service<AudioService>()->listener_volume(); }
    std::string scene() const { return t->world.scene()->name(); }
};

} // namespace fieldops::testing
