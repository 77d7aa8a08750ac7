#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_event.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fieldops::testing {

// Every hook and routine step, "Object.what", in the order the world ran them.
inline std::vector<std::string> journal;

// Notes its hooks and runs what a test asks of it at any of them ("destroy", "deactivate", ...).
class Hooked final : public Component {
public:
    bool tickOnActivate = false; // a registered field, so that copies keep it
    std::int32_t count = 7;
    float speed = 0.0f;
    SceneEvent onFire;
    std::map<std::string, std::function<void(Hooked&)>> at;

    static void describe(ClassInfo<Hooked>& c) {
        c.field("tickOnActivate", &Hooked::tickOnActivate)
            .field("onFire", &Hooked::onFire)
            .op("Regroup", &Hooked::Regroup)
            .op("SetCount", &Hooked::SetCount)
            .op("SetSpeed", &Hooked::SetSpeed);
    }

    void Regroup() { start_routine("Ticks", Ticks()); }
    void SetCount(std::int32_t n) { count = n; }
    void SetSpeed(float s) { speed = s; }

    void note(const std::string& what) const { journal.push_back(owner().name() + "." + what); }
    Routine Ticks() {
        for (;;) {
            note("tick");
            co_await next_frame();
        }
    }
    Routine Sleep(float seconds) {
        co_await wait(seconds);
        note("slept");
    }
    Routine After(RoutineHandle other, std::string tag) {
        co_await other;
        note(tag);
    }

private:
    void hook(const char* what) {
        note(what);
        if (const auto it = at.find(what); it != at.end()) it->second(*this);
    }
    void on_create() override { hook("create"); }
    void on_activate() override {
        hook("activate");
        if (tickOnActivate) start_routine("Ticks", Ticks());
    }
    void on_start() override { hook("start"); }
    void update() override { hook("update"); }
    void on_deactivate() override { hook("deactivate"); }
    void on_destroy() override { hook("destroy"); }
};

inline const Registry& hooked_registry() { return registry_of<Hooked>("Hooked"); }

// A world of Hooked components and the journal of what they ran.
class HookedWorld : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    void TearDown() override {
        t.reset();
        journal.clear();
    }

    TestWorld& make() {
        t = std::make_unique<TestWorld>(hooked_registry());
        return *t;
    }
    Hooked& add(SceneObject& o) { return t->world.add_component<Hooked>(o); }
    static std::vector<std::string> take() { return std::exchange(journal, {}); }
    std::size_t count(const std::string& entry) const { return std::count(journal.begin(), journal.end(), entry); }
    // Each hook that opens a phase of a component's life is matched by the one that closes it.
    void expect_balanced(const std::string& object) const {
        EXPECT_EQ(count(object + ".create"), count(object + ".destroy")) << object;
        EXPECT_EQ(count(object + ".activate"), count(object + ".deactivate")) << object;
    }
    std::size_t routines() const { return t->world.scheduler().routine_count(); }
    bool in_scene(const std::string& name) const {
        for (const auto& o : t->world.scene()->objects())
            if (o->name() == name) return true;
        return false;
    }

    std::unique_ptr<TestWorld> t;
};

} // namespace fieldops::testing
