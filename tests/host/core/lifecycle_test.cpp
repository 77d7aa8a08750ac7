#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every hook a Recorder sees, as "Label.hook", in the order the world ran them.
std::vector<std::string> journal;
// What a test wants a recorder to do at one of its hooks, keyed like the journal ("A.update").
std::map<std::string, std::function<void(Component&)>> actions;

class Recorder final : public Component {
public:
    std::string label; // defaults to the owner's name; tells apart two recorders on one object

    static void describe(ClassInfo<Recorder>& c) { c.field("label", &Recorder::label); }

    std::string name() const { return label.empty() ? owner().name() : label; }

    Routine Ticks() {
        for (;;) {
            journal.push_back(name() + ".routine");
            co_await next_frame();
        }
    }

private:
    void hook(const char* what) {
        const std::string key = name() + "." + what;
        journal.push_back(key);
        if (const auto it = actions.find(key); it != actions.end()) it->second(*this);
    }
    void on_create() override { hook("create"); }
    void on_activate() override { hook("activate"); }
    void on_start() override { hook("start"); }
    void update() override { hook("update"); }
    void late_update() override { hook("late"); }
    void physics_step() override { hook("physics"); }
    void on_trigger_enter(Component&) override { hook("trigger_enter"); }
    void on_trigger_stay(Component&) override { hook("trigger_stay"); }
    void on_trigger_exit(Component&) override { hook("trigger_exit"); }
    void on_ui() override { hook("ui"); }
    void on_debug_draw() override { hook("debug"); }
    void on_deactivate() override { hook("deactivate"); }
    void on_destroy() override { hook("destroy"); }
};

// Stands in for the physics service: notes each step and hands out the trigger events a test queued.
class ScriptedPhysics final : public PhysicsWorld {
public:
    std::vector<TriggerEvent> queued;
    void step(float) override { journal.push_back("physics world step"); }
    void take_trigger_events(std::vector<TriggerEvent>& out) override {
        out.insert(out.end(), queued.begin(), queued.end());
        queued.clear();
    }
};

const Registry& registry() { return testing::registry_of<Recorder>("Recorder"); }

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        actions.clear();
    }
    // The actions may point at the test's locals; the world's teardown hooks must not run them.
    void TearDown() override { actions.clear(); }

    testing::TestWorld& make(double dt = 1.0 / 60.0, std::vector<std::string> build = {"hooks_first", "hooks_second"}) {
        t = std::make_unique<testing::TestWorld>(registry(), std::move(build), testing::fixtures_dir(), dt);
        return *t;
    }
    static std::vector<std::string> take() { return std::exchange(journal, {}); }
    static Recorder& recorder(SceneObject& o) { return *o.get_component<Recorder>(); }

    ScriptedPhysics physics; // outlives the world, which tells it about every object at teardown
    std::unique_ptr<testing::TestWorld> t;
};

TEST_F(Lifecycle, OneFrameRunsItsPhasesInOrder) {
    auto& w = make(0.05); // two and three physics steps a frame
    const ServiceHandle installed = w.world.install<PhysicsWorld>(physics);
    w.world.set_debug_draw(true);

    Scene& s = w.world.begin_scene("frame");
    SceneObject& a = s.create_object("A");
    SceneObject& late = s.create_object("Late");
    SceneObject& victim = s.create_object("Victim");
    SceneObject& fresh = s.create_object("Fresh");
    late.set_active(false);
    fresh.set_active(false);
    for (SceneObject* o : {&a, &late, &victim, &fresh}) w.world.add_component<Recorder>(*o);

    actions["A.start"] = [](Component& c) {
        auto& r = static_cast<Recorder&>(c);
        r.start_routine("Ticks", r.Ticks());
    };
    actions["A.late"] = [&](Component&) { late.set_active(true); };
    actions["A.physics"] = [&](Component&) { fresh.set_active(true); };
    actions["A.update"] = [&](Component& c) {
        if (c.world().frame() == 1) c.world().destroy(&victim);
    };

    w.step();
    EXPECT_THAT(take(), ElementsAre("A.create", "A.activate", "Victim.create", "Victim.activate", //
                                    "A.start", "A.routine", "Victim.start",                       //
                                    "A.update", "Victim.update",                                  //
                                    "A.late", "Late.create", "Late.activate", "Victim.late",      //
                                    "A.ui", "Victim.ui", "A.debug", "Victim.debug"));

    physics.queued.push_back({TriggerPhase::Enter, &a, &recorder(victim)});
    w.step();
    EXPECT_THAT(take(),
                ElementsAre(
                    // a component activated after last frame's starts meets its first physics step set up
                    "Late.start",
                    // step one: an activation inside it gets its hooks at once, but no step of its own yet
                    "A.physics", "Fresh.create", "Fresh.activate", "Late.physics", "Victim.physics",
                    "physics world step", "A.trigger_enter",
                    // step two
                    "A.physics", "Late.physics", "Victim.physics", "physics world step",
                    // starts run again before the frame hooks, for what physics activated
                    "Fresh.start",                                              //
                    "A.update", "Late.update", "Victim.update", "Fresh.update", //
                    "A.routine",                                                //
                    "A.late", "Late.late", "Victim.late", "Fresh.late",         //
                    "A.ui", "Late.ui", "Victim.ui", "Fresh.ui", "A.debug", "Late.debug", "Victim.debug", "Fresh.debug",
                    // destruction waits for the end of the frame
                    "Victim.deactivate", "Victim.destroy"));

    w.step();
    for (const std::string& e : take()) EXPECT_EQ(e.rfind("Victim.", 0), std::string::npos) << e;
    EXPECT_EQ(w.world.find("Victim"), nullptr);
}

TEST_F(Lifecycle, SceneLoadTearsDownTheOldSceneThenSetsUpAllOfTheNewBeforeAnyFirstFrame) {
    auto& w = make();
    ASSERT_TRUE(w.world.load_scene("hooks_first"));
    actions["Old1.start"] = [](Component& c) {
        auto& r = static_cast<Recorder&>(c);
        r.start_routine("Ticks", r.Ticks());
    };
    actions["Old1.update"] = [](Component& c) {
        if (c.world().frame() == 1) c.world().load_scene("hooks_second");
    };
    bool half_found_at_create = false;
    actions["Root.create"] = [&](Component& c) { half_found_at_create = c.world().find("Half") != nullptr; };

    w.step(2);
    // The request waits for the next frame: the old scene finished this one.
    EXPECT_EQ(w.world.scene()->name(), "hooks_first");
    EXPECT_EQ(journal.back(), "Old2Child.ui");
    take();

    w.step();
    EXPECT_THAT(take(),
                ElementsAre("Old1.deactivate", "Old2.deactivate", "Old2Child.deactivate", //
                            "Old1.destroy", "Old2.destroy", "Old2Child.destroy",          //
                            // the inactive Sleeper and its child get nothing; HalfOff is disabled
                            "Root.create", "Root.activate", "HalfOn.create", "HalfOn.activate", "HalfOff.create",
                            "Root.start", "HalfOn.start", "Root.physics", "HalfOn.physics", //
                            "Root.update", "HalfOn.update", "Root.late", "HalfOn.late", "Root.ui", "HalfOn.ui"));
    EXPECT_TRUE(half_found_at_create);
    EXPECT_EQ(w.world.active_scene_index(), 1);
    EXPECT_THAT(w.events(), ::testing::Contains("scene hooks_second 1"));

    SceneObject* sleeper = w.world.find_path("Sleeper");
    ASSERT_NE(sleeper, nullptr);
    EXPECT_EQ(w.world.find("SleeperChild"), nullptr);
    sleeper->set_active(true);
    EXPECT_THAT(take(),
                ElementsAre("Sleeper.create", "Sleeper.activate", "SleeperChild.create", "SleeperChild.activate"));

    Component* half_off = w.world.find("Half")->components()[1].get();
    half_off->set_enabled(true);
    EXPECT_THAT(take(), ElementsAre("HalfOff.activate"));

    w.step();
    const std::vector<std::string> frame = take();
    ASSERT_GE(frame.size(), 4u);
    EXPECT_THAT(std::vector(frame.begin(), frame.begin() + 4),
                ElementsAre("Sleeper.start", "SleeperChild.start", "HalfOff.start", "Root.physics"));
}

TEST_F(Lifecycle, ActivationAndEnablingRunTheirHooksAtOnceAndStartOnlyOnce) {
    auto& w = make(0.001); // short frames: no physics step within the test keeps the lists to the point
    Scene& s = w.world.begin_scene("toggles");
    SceneObject& p = s.create_object("P");
    SceneObject& c = s.create_object("C", &p);
    w.world.add_component<Recorder>(p);
    w.world.add_component<Recorder>(c);
    bool child_active_in_parent_hook = true;
    actions["P.deactivate"] = [&](Component&) { child_active_in_parent_hook = c.active_in_hierarchy(); };
    w.step();
    take();

    p.set_active(false);
    EXPECT_THAT(take(), ElementsAre("P.deactivate", "C.deactivate"));
    EXPECT_FALSE(child_active_in_parent_hook) << "hooks see the settled hierarchy";
    w.step();
    EXPECT_THAT(take(), IsEmpty());

    p.set_active(true);
    EXPECT_THAT(take(), ElementsAre("P.activate", "C.activate"));
    w.step();
    EXPECT_THAT(take(), ElementsAre("P.update", "C.update", "P.late", "C.late", "P.ui", "C.ui"));

    recorder(c).set_enabled(false);
    EXPECT_THAT(take(), ElementsAre("C.deactivate"));
    w.step();
    EXPECT_THAT(take(), ElementsAre("P.update", "P.late", "P.ui"));
    recorder(c).set_enabled(true);
    w.step();
    EXPECT_THAT(take(), ElementsAre("C.activate", "P.update", "C.update", "P.late", "C.late", "P.ui", "C.ui"));

    // Disabled before its first frame: the start waits for the component to be enabled, and comes once.
    SceneObject& late = w.world.create_object("Added");
    Recorder& added = w.world.add_component<Recorder>(late);
    EXPECT_THAT(take(), ElementsAre("Added.create", "Added.activate"));
    added.set_enabled(false);
    w.step();
    EXPECT_THAT(take(), ElementsAre("Added.deactivate", "P.update", "C.update", "P.late", "C.late", "P.ui", "C.ui"));
    added.set_enabled(true);
    added.set_enabled(false);
    added.set_enabled(true);
    w.step();
    EXPECT_THAT(take(),
                ElementsAre("Added.activate", "Added.deactivate", "Added.activate", "Added.start", "P.update",
                            "C.update", "Added.update", "P.late", "C.late", "Added.late", "P.ui", "C.ui", "Added.ui"));

    // A component added to an inactive object waits for the object.
    p.set_active(false);
    take();
    Recorder& r = w.world.add_component<Recorder>(p);
    r.label = "Extra";
    EXPECT_THAT(take(), IsEmpty());
    p.set_active(true);
    EXPECT_THAT(take(), ElementsAre("P.activate", "Extra.create", "Extra.activate", "C.activate"));
}

} // namespace
} // namespace fieldops
