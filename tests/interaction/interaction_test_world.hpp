#pragma once

#include "flow/flow_test_world.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/input/input_layer.hpp"
#include "missions/timed_test_world.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fieldops::testing {

// "Use" as the test presses it: down for the one frame after press(), held until release(); every other
// input is idle.
class PressedUse final : public InputLayer {
public:
    bool held = false;
    bool down = false;
    bool button_held(std::string_view name) const override { return held && name == "Use"; }
    bool button_down(std::string_view name) const override { return down && name == "Use"; }
    float axis(std::string_view) const override { return 0.0f; }
    bool key_held(Key) const override { return false; }
    bool key_down(Key) const override { return false; }
    bool mouse_held(int) const override { return false; }
    bool mouse_down(int) const override { return false; }
    bool cursor_locked() const override { return false; }
    void set_cursor_locked(bool) override {}
    bool cursor_visible() const override { return true; }
    void set_cursor_visible(bool) override {}
};

// A headless level given as text over the fixture content (for its sounds), with the test's own "Use".
struct InteractionTest : FlowTest {
    static constexpr double k_dt = 1.0 / 60.0;

    void play(const std::string& json) {
        use_installed.reset(); // before the world it was installed in goes
        boot_world({"level0"}, fixtures_dir(), k_dt, {}, data_dir, timed_registry());
        use_installed = t->world.install<InputLayer>(use);
        const LoadResult r = t->load_text(json);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t->step();
    }
    // One frame with "Use" going down in it, then up again.
    void press_use() {
        use.held = use.down = true;
        t->step();
        use.held = use.down = false;
    }
    void run(double seconds) { t->step(static_cast<int>(std::lround(seconds / k_dt))); }

    Component& component(const std::string& path, const std::string& type) const {
        Component* c = at(path).component_named(type);
        if (c == nullptr) throw std::runtime_error("no " + type + " on " + path);
        return *c;
    }
    bool shown(const std::string& path) const { return at(path).active_self(); }
    bool exists(const std::string& path) const { return t->world.find_path(path) != nullptr; }
    const std::vector<SoundRecord>& sounds() const {
        return dynamic_cast<RecordingAudio&>(*t->world.service<AudioService>()).records();
    }
    std::vector<std::string> missing_lines() const {
        std::vector<std::string> out;
        for (const std::string& e : t->events())
            if (e.starts_with("missing")) out.push_back(e);
        return out;
    }

    PressedUse use;
    ServiceHandle use_installed; // stands in front of the run's scripted input
};

// The player as the pick-ups and sliding doors find it: the main camera's controller names a player object
// carrying a PlayerStatus and a motor with its capsule. The camera's controller is switched off: only its
// playerObj is read.
inline std::string player_objects() {
    return R"(
        { "id": "Player", "tag": "Player", "position": [0, 1, -20], "components": [
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 1.8 },
            { "type": "PlayerMotor", "capsule": "@Player/Collider", "enabled": false },
            { "type": "PlayerStatus", "enabled": false } ] },
        { "id": "Camera", "position": [0, 1, -20], "components": [
            { "type": "Camera", "main": true },
            { "type": "CameraControl", "playerObj": "@Player", "enabled": false } ] })";
}

} // namespace fieldops::testing
