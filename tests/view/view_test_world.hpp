#pragma once

#include "host/core/scene_object.hpp"
#include "support/headless_test.hpp"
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
struct ViewTest : HeadlessTest {
    ViewTest() : HeadlessTest("view") {}

    void boot(std::vector<InputEvent> input = {}, double dt = 1.0 / 60.0,
              const std::filesystem::path& content = fixtures_dir()) {
        dt_ = dt;
        boot_world({"level0"}, content, dt, std::move(input), data_dir);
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

    double dt_ = 1.0 / 60.0;
};

} // namespace fieldops::testing
