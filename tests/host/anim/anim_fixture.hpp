#pragma once

#include "host/anim/anim_components.hpp"
#include "host/anim/anim_library.hpp"
#include "host/anim/clip_player.hpp"
#include "host/anim/state_machine.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fieldops::anim_test {

// What tracks drive and events reach: a float, a colour, a string that is not animatable, counted calls.
class Swatch final : public Component {
public:
    float level = 0.0f;
    Color color;
    std::string label;
    int pings = 0;
    int ticks = 0;
    int fades = 0;
    static void describe(ClassInfo<Swatch>& c) {
        c.field("level", &Swatch::level)
            .field("color", &Swatch::color)
            .field("label", &Swatch::label)
            .op("Ping", &Swatch::Ping)
            .op("Tick", &Swatch::Tick)
            .op("OnFadeComplete", &Swatch::OnFadeComplete);
    }
    void Ping() { ++pings; }
    void Tick() { ++ticks; }
    void OnFadeComplete() { ++fades; }
};

// A second receiver of the same event, and one whose Ping wants an argument and so is not an event target.
class Bell final : public Component {
public:
    int pings = 0;
    static void describe(ClassInfo<Bell>& c) { c.op("Ping", &Bell::Ping); }
    void Ping() { ++pings; }
};
class Gong final : public Component {
public:
    int pings = 0;
    static void describe(ClassInfo<Gong>& c) { c.op("Ping", &Gong::Ping); }
    void Ping(std::int32_t n) { pings += n; }
};

inline const Registry& anim_registry() {
    static const Registry registry = [] {
        Registry r;
        register_anim_components(r);
        r.add<Swatch>("Swatch");
        r.add<Bell>("Bell");
        r.add<Gong>("Gong");
        return r;
    }();
    return registry;
}

// A world on the fixtures with a library of its own, so every test sees its assets' problems reported.
// The step is 1/64 s so that normalized times land on exact binary fractions.
class AnimTest : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 64.0;

    SceneObject& object(const std::string& path) {
        SceneObject* o = t.world.find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class C> C& get(const std::string& path) {
        C* c = object(path).get_component<C>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    void load(const std::string& json) {
        const LoadResult r = t.load_text(json);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }
    std::vector<std::string> runtime_lines() const { return t.runtime_lines(); }

    AnimLibrary library{testing::fixtures_dir()};
    testing::TestWorld t{anim_registry(), {"level0"}, testing::fixtures_dir(), kStep};
    ServiceHandle installed = t.world.install<AnimLibrary>(library);
};

} // namespace fieldops::anim_test
