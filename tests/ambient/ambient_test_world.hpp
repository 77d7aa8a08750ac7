#pragma once

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/input_script.hpp"
#include "host/ui/recording_gui.hpp"
#include "support/headless_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fieldops::testing {

// A headless game over the ambient fixtures (the viewer's clips) with every headless service. The scene is
// given as text; play() starts it, with the script's events, and runs its first frame.
struct AmbientTest : HeadlessTest {
    static constexpr double k_dt = 1.0 / 60.0;

    AmbientTest() : HeadlessTest("ambient") {}

    void play(const std::string& json, std::vector<InputEvent> input = {}, double dt = k_dt) {
        dt_ = dt;
        boot_world({"level0"}, source_dir() / "tests" / "ambient" / "fixtures", dt, std::move(input), data_dir);
        const LoadResult r = t->load_text(json);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t->step();
    }
    // Frames for this many seconds of game time at the run's step and time scale 1.
    void run(double seconds) { t->step(static_cast<int>(std::lround(seconds / dt_))); }
    float now() const { return static_cast<float>(t->world.clock().game_time()); }

    RecordingGui& gui() const { return dynamic_cast<RecordingGui&>(*t->world.service<Gui>()); }
    // The trace's "missing" lines, without their stamps.
    std::vector<std::string> missing() const {
        std::vector<std::string> out;
        for (const std::string& e : t->events())
            if (e.starts_with("missing ")) out.push_back(e);
        return out;
    }

    static InputEvent pick(long long frame, std::string path) {
        return {frame, std::nullopt, "pick", std::move(path), {}};
    }
    static InputEvent gui_drag(long long frame, std::string path, float value) {
        return {frame, std::nullopt, "gui", std::move(path), {value}};
    }

private:
    double dt_ = k_dt;
};

} // namespace fieldops::testing
