#pragma once

#include "app/headless_services.hpp"
#include "app/registration.hpp"
#include "flow/flow_test_world.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/core/scene_object.hpp"
#include "host/input/input_layer.hpp"
#include "host/ui/label.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace fieldops::testing {

// Counts the calls a SceneEvent makes to it.
class Tally final : public Component {
public:
    int count = 0;
    void Count() { ++count; }
    static void describe(ClassInfo<Tally>& c) { c.field("count", &Tally::count).op("Count", &Tally::Count); }
};

// "Use" held or not, and going down or not, as the test says; every other input is idle.
class HeldUse final : public InputLayer {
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

inline const Registry& timed_registry() {
    static const Registry registry = [] {
        Registry r;
        register_game_components(r);
        r.add<Tally>("Tally");
        return r;
    }();
    return registry;
}

// The flow fixture's world over the fixture content (for its sounds), with the input replaced by HeldUse.
// The scene is given as text; play() starts it and runs its first frame.
struct TimedTest : FlowTest {
    static constexpr double k_dt = 1.0 / 60.0;

    void play(const std::string& json) {
        use_installed.reset(); // before the world it was installed in goes
        boot_world({"level0"}, fixtures_dir(), k_dt, {}, data_dir, timed_registry());
        use_installed = t->world.install<InputLayer>(use);
        const LoadResult r = t->load_text(json);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t->step();
    }
    // Frames for this many seconds of game time at the fixed step and time scale 1.
    void run(double seconds) { t->step(static_cast<int>(std::lround(seconds / k_dt))); }

    Component& component(const std::string& path, const std::string& type) const {
        Component* c = at(path).component_named(type);
        if (c == nullptr) throw std::runtime_error("no " + type + " on " + path);
        return *c;
    }
    std::string text(const std::string& path) const { return get<Label>(path).text; }
    bool shown(const std::string& path) const { return at(path).active_self(); }
    bool exists(const std::string& path) const { return t->world.find_path(path) != nullptr; }
    const std::vector<SoundRecord>& sounds() const {
        return dynamic_cast<RecordingAudio&>(*t->world.service<AudioService>()).records();
    }

    HeldUse use;
    ServiceHandle use_installed; // stands in front of the run's scripted input
};

} // namespace fieldops::testing
