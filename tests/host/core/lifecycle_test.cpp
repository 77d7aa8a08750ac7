#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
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

// ---------------------------------------------------------------------------------------------------------
// Who a pass visits, and in what order

// The update pass's entries of a journal.
std::vector<std::string> updates(std::vector<std::string> entries) {
    std::erase_if(entries, [](const std::string& e) { return !e.ends_with(".update"); });
    return entries;
}

TEST_F(Lifecycle, AnObjectKeepsItsPlaceInThePassesWhereverItHangs) {
    auto& w = make(0.001);
    Scene& s = w.world.begin_scene("order");
    SceneObject& a = s.create_object("A");
    SceneObject& b = s.create_object("B");
    SceneObject& c = s.create_object("C");
    SceneObject& off = s.create_object("Off");
    off.set_active(false);
    for (SceneObject* o : {&a, &b, &c, &off}) w.world.add_component<Recorder>(*o);
    w.step();
    take();

    // Its place is where it was made, not where it hangs: below a later object it still runs first.
    a.transform().set_parent(&c.transform());
    w.step();
    EXPECT_THAT(updates(take()), ElementsAre("A.update", "B.update", "C.update"));
    a.transform().set_parent(&off.transform());
    w.step();
    EXPECT_THAT(updates(take()), ElementsAre("B.update", "C.update"));
    a.transform().set_parent(nullptr);
    w.step();
    EXPECT_THAT(updates(take()), ElementsAre("A.update", "B.update", "C.update"));

    // A component added at run time runs with its object; a copy runs after everything made before it, even
    // below the first object.
    w.world.add_component<Recorder>(a).label = "A2";
    w.world.instantiate(b, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), &a).set_name("Copy");
    w.step();
    EXPECT_THAT(updates(take()), ElementsAre("A.update", "A2.update", "B.update", "C.update", "Copy.update"));
}

TEST_F(Lifecycle, AComponentSwitchedMidPassRunsInItOnlyWhenItsPlaceIsStillAhead) {
    auto& w = make(0.001);
    Scene& s = w.world.begin_scene("switches");
    for (const char* name : {"Early", "Switch", "Late"}) w.world.add_component<Recorder>(s.create_object(name));
    w.step();
    Recorder& early = recorder(*w.world.find("Early"));
    Recorder& late = recorder(*w.world.find("Late"));
    early.set_enabled(false);
    late.set_enabled(false);
    take();

    int frame = 0;
    actions["Switch.update"] = [&](Component&) {
        switch (++frame) {
        case 1: // both back: the one behind waits for the next pass
            early.set_enabled(true);
            late.set_enabled(true);
            break;
        case 2: // both off: the one behind has run already
            early.set_enabled(false);
            late.set_enabled(false);
            break;
        case 3: // off and on again ahead: it keeps its turn
            late.set_enabled(true);
            late.set_enabled(false);
            late.set_enabled(true);
            break;
        default: break;
        }
    };
    w.step();
    EXPECT_THAT(take(), ElementsAre("Switch.update", "Early.activate", "Late.activate", "Late.update", //
                                    "Early.late", "Switch.late", "Late.late", "Early.ui", "Switch.ui", "Late.ui"));
    w.step();
    EXPECT_THAT(take(), ElementsAre("Early.update", "Switch.update", "Early.deactivate", "Late.deactivate",
                                    "Switch.late", "Switch.ui"));
    w.step();
    EXPECT_THAT(take(), ElementsAre("Switch.update", "Late.activate", "Late.deactivate", "Late.activate", "Late.update",
                                    "Switch.late", "Late.late", "Switch.ui", "Late.ui"));
}

TEST_F(Lifecycle, ADestroyedObjectRunsToTheEndOfItsFrameAndItsCopyTakesTheEnd) {
    auto& w = make(0.001);
    Scene& s = w.world.begin_scene("destroy");
    for (const char* name : {"Killer", "Victim", "Bystander"}) w.world.add_component<Recorder>(s.create_object(name));
    w.step();
    take();
    SceneObject& victim = *w.world.find("Victim");
    bool done = false;
    actions["Killer.update"] = [&](Component& c) {
        if (std::exchange(done, true)) return;
        c.world().instantiate(victim).set_name("Copy");
        c.world().destroy(&victim);
    };
    w.step();
    // The copy's hooks run at once, before it is renamed.
    EXPECT_THAT(take(), ElementsAre("Killer.update", "Victim.create", "Victim.activate", "Victim.update",
                                    "Bystander.update", "Killer.late", "Victim.late", "Bystander.late", "Killer.ui",
                                    "Victim.ui", "Bystander.ui", "Victim.deactivate", "Victim.destroy"));
    w.step();
    EXPECT_THAT(take(), ElementsAre("Copy.start", "Killer.update", "Bystander.update", "Copy.update", "Killer.late",
                                    "Bystander.late", "Copy.late", "Killer.ui", "Bystander.ui", "Copy.ui"));
}

// Objects and components switched on and off at random, between frames and from inside the update pass, in
// every pattern of holes and batches the passes' lists see: every frame's updates are the running
// components in the order their objects were made.
TEST_F(Lifecycle, ThePassesFollowComponentsComingAndGoingInAnyOrder) {
    constexpr int kObjects = 24;
    constexpr int kFrames = 120;
    constexpr double kSwitchChance = 0.3;
    auto& w = make(0.001);
    Scene& s = w.world.begin_scene("churn");
    w.world.add_component<Recorder>(s.create_object("Driver"));
    struct Model {
        SceneObject* object;
        bool active = true;
        bool enabled = true;
        bool started = false;
    };
    std::vector<Model> models;
    std::mt19937 random(7);
    std::bernoulli_distribution flip(kSwitchChance);
    for (int i = 0; i < kObjects; ++i) {
        SceneObject& o = s.create_object("O" + std::to_string(i));
        w.world.add_component<Recorder>(o);
        models.push_back({&o, i % 3 != 0}); // a third wait inactive, never started
        o.set_active(models.back().active);
    }
    auto running = [](const Model& m) { return m.active && m.enabled; };
    // Switches some of them, each by its object or by its component.
    auto switch_some = [&] {
        for (Model& m : models) {
            if (!flip(random)) continue;
            if (flip(random)) {
                m.active = !m.active;
                m.object->set_active(m.active);
            } else {
                m.enabled = !m.enabled;
                recorder(*m.object).set_enabled(m.enabled);
            }
        }
    };
    auto starts = [&] {
        for (Model& m : models) m.started = m.started || running(m);
    };
    actions["Driver.update"] = [&](Component&) { switch_some(); }; // everything is ahead of the driver
    starts();
    w.step();

    for (int frame = 0; frame < kFrames; ++frame) {
        switch_some();
        starts(); // the frame's start point: what the driver switches on afterwards has none left this frame
        take();
        w.step();
        std::vector<std::string> expected{"Driver.update"};
        for (const Model& m : models)
            if (running(m) && m.started) expected.push_back(m.object->name() + ".update");
        ASSERT_EQ(updates(take()), expected) << "frame " << frame;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Which hooks a class overrides, found at registration

class NoFrameHooks final : public Component {
public:
    static void describe(ClassInfo<NoFrameHooks>&) {}

private:
    void on_start() override { journal.push_back("NoFrameHooks.start"); }
};

class PrivateUpdate final : public Component {
public:
    static void describe(ClassInfo<PrivateUpdate>&) {}

private:
    void update() override { journal.push_back("PrivateUpdate.update"); }
};

class PublicLate final : public Component {
public:
    static void describe(ClassInfo<PublicLate>&) {}
    void late_update() override { journal.push_back("PublicLate.late"); }
};

// Overrides for the class below it, which adds nothing of its own.
class UiBase : public Component {
protected:
    void on_ui() override { journal.push_back("InheritsUi.ui"); }
};

class InheritsUi final : public UiBase {
public:
    static void describe(ClassInfo<InheritsUi>&) {}
};

template <int Steps> class StepsTemplate : public Component {
    void physics_step() override {
        for (int i = 0; i < Steps; ++i) journal.push_back("FromTemplate.physics");
    }
};

class FromTemplate final : public StepsTemplate<1> {
public:
    static void describe(ClassInfo<FromTemplate>&) {}

protected:
    void on_debug_draw() override { journal.push_back("FromTemplate.debug"); }
};

TEST_F(Lifecycle, APassVisitsTheClassesThatOverrideItsHookHoweverTheyDoIt) {
    const Registry& r = testing::registry_of<NoFrameHooks, PrivateUpdate, PublicLate, InheritsUi, FromTemplate>(
        "NoFrameHooks", "PrivateUpdate", "PublicLate", "InheritsUi", "FromTemplate");
    using H = FrameHook;
    const struct {
        const char* name;
        FrameHooks hooks;
    } cases[] = {
        {.name = "NoFrameHooks", .hooks = FrameHooks()},
        {.name = "PrivateUpdate", .hooks = FrameHooks().add(H::Update)},
        {.name = "PublicLate", .hooks = FrameHooks().add(H::LateUpdate)},
        {.name = "InheritsUi", .hooks = FrameHooks().add(H::Ui)},
        {.name = "FromTemplate", .hooks = FrameHooks().add(H::PhysicsStep).add(H::DebugDraw)},
    };
    for (const auto& c : cases) EXPECT_TRUE(r.find(c.name)->frame_hooks() == c.hooks) << c.name;

    testing::TestWorld w(r, {"level0"}, testing::fixtures_dir(), 0.02); // one physics step a frame
    w.world.set_debug_draw(true);
    Scene& s = w.world.begin_scene("probe");
    SceneObject& o = s.create_object("O");
    w.world.add_component<NoFrameHooks>(o);
    w.world.add_component<FromTemplate>(o);
    w.world.add_component<InheritsUi>(o);
    w.world.add_component<PublicLate>(o);
    w.world.add_component<PrivateUpdate>(o);
    w.step(2); // the first frame has no time to step physics with
    EXPECT_THAT(take(), ElementsAre("NoFrameHooks.start", "PrivateUpdate.update", "PublicLate.late", "InheritsUi.ui",
                                    "FromTemplate.debug", "FromTemplate.physics", "PrivateUpdate.update",
                                    "PublicLate.late", "InheritsUi.ui", "FromTemplate.debug"));
}

} // namespace
} // namespace fieldops
