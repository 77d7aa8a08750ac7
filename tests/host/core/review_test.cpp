/*
 * Changes a world from inside its own hooks, during destruction, scene changes and copying, then
 * checks waiting routines, bad values from data and a game start with an unlisted scene name. A
 * Hooked component writes its hooks and routine steps to the shared journal and runs the function
 * a test stored under that hook's name. Tests step the world, then compare the journal with an
 * expected order, or count opening hooks against closing ones. The journal is global, so the
 * fixture empties it before and after each test.
 */
#include "app/command_line.hpp"
#include "app/game_run.hpp"
#include "host/core/scene_event.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fieldops {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Every hook and routine step, "Object.what", in the order the world ran them.
std::vector<std::string> journal;

// Notes its hooks and runs what a test asks of it at any of them ("destroy", "deactivate", ...).
class Hooked final : public Component {
public:
    bool tickOnActivate = false; // a registered field, so that copies keep it
    std::int32_t count = 7;
    float speed = 0.0f;
    SceneEvent onFire;
    // Keyed by the names passed to hook(): create, activate, start, update, deactivate, destroy.
    // It is not registered in describe, unlike tickOnActivate. A component with no entry here just
    // writes to the journal.
    std::map<std::string, std::function<void(Hooked&)>> at;

    static void describe(ClassInfo<Hooked>& c) {
        c.field("tickOnActivate", &Hooked::tickOnActivate)
            .field("onFire", &Hooked::onFire)
            .op("Regroup", &Hooked::Regroup)
            .op("SetCount", &Hooked::SetCount)
            .op("SetSpeed", &Hooked::SetSpeed);
    }

    // Registered as an operation, so another object can start the routine by message, even while
    // this one is being destroyed.
    void Regroup() { start_routine("Ticks", Ticks()); }
    void SetCount(std::int32_t n) { count = n; }
    void SetSpeed(float s) { speed = s; }

    void note(const std::string& what) const { journal.push_back(owner().name() + "." + what); }
    // Never ends by itself. A routine count of zero therefore means that the world ended it, not
    // that it ran out. The first tick is noted before the first wait.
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
    // The tag is taken by value because the coroutine keeps its parameters across the wait; a
    // reference could outlive the caller's string.
    Routine After(RoutineHandle other, std::string tag) {
        co_await other;
        note(tag);
    }

private:
    // The entry is written before the stored function runs, so whatever that function causes comes
    // later in the journal than the hook that caused it.
    void hook(const char* what) {
        note(what);
        if (const auto it = at.find(what); it != at.end()) it->second(*this);
    }
    void on_create() override { hook("create"); }
    // The stored function runs first, so it can still set tickOnActivate for this same activation.
    void on_activate() override {
        hook("activate");
        if (tickOnActivate) start_routine("Ticks", Ticks());
    }
    void on_start() override { hook("start"); }
    void update() override { hook("update"); }
    void on_deactivate() override { hook("deactivate"); }
    void on_destroy() override { hook("destroy"); }
};

const Registry& registry() { return testing::registry_of<Hooked>("Hooked"); }

class Review : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    // The world goes before the journal is cleared, so entries written while it is torn down do
    // not reach the next test.
    void TearDown() override {
        t.reset();
        journal.clear();
    }

    // Replaces the world of an earlier call, which leaves references into that one dangling. The
    // new world is built before the old one is freed, and the journal is not emptied here, so a
    // test that loops over cases must call take() where old entries would matter.
    testing::TestWorld& make() {
        t = std::make_unique<testing::TestWorld>(registry());
        return *t;
    }
    Hooked& add(SceneObject& o) { return t->world.add_component<Hooked>(o); }
    // Hands over the entries so far and leaves the journal empty, so the next check sees only what
    // happens after this call.
    static std::vector<std::string> take() { return std::exchange(journal, {}); }
    std::size_t count(const std::string& entry) const { return std::count(journal.begin(), journal.end(), entry); }
    // Each hook that opens a phase of a component's life is matched by the one that closes it.
    void expect_balanced(const std::string& object) const {
        // Compares totals, not order: a component created but never destroyed shows up here, as
        // does one deactivated twice.
        EXPECT_EQ(count(object + ".create"), count(object + ".destroy")) << object;
        EXPECT_EQ(count(object + ".activate"), count(object + ".deactivate")) << object;
    }
    std::size_t routines() const { return t->world.scheduler().routine_count(); }
    bool in_scene(const std::string& name) const {
        for (const auto& o : t->world.scene()->objects())
            if (o->name() == name) return true;
        return false;
    }

    std::unique_ptr<testing::TestWorld> t;
};

// ---------------------------------------------------------------------------------------------------------
// Destruction and teardown while hooks run

TEST_F(Review, RoutinesStartedByDestructionHooksNeverOutliveTheirOwner) {
    {
        SCOPED_TRACE("a copy made by a destruction hook while the scene is torn down");
        auto& w = make();
        Scene& s = w.world.begin_scene("old");
        SceneObject& spawner = s.create_object("Spawner");
        SceneObject& effect = s.create_object("Effect");
        add(effect).tickOnActivate = true;
        // The copy keeps tickOnActivate, so activating it would start a routine in a scene that is
        // already going away.
        add(spawner).at["destroy"] = [&effect](Hooked& h) { h.world().instantiate(effect); };
        w.step(2);
        take();
        w.world.start_scene(std::make_unique<Scene>(w.world, "next", -1));
        // Asserted rather than expected: going on would step the world with a routine whose
        // component has been freed.
        ASSERT_EQ(routines(), 0u) << "a routine of a copy freed with the old scene is still live";
        w.step(2);
        EXPECT_THAT(take(), Not(Contains("Effect.tick")));
    }
    {
        SCOPED_TRACE("a dying child makes its dying parent start a routine");
        auto& w = make();
        Scene& s = w.world.begin_scene("one");
        SceneObject& boss = s.create_object("Boss");
        SceneObject& minion = s.create_object("Minion", &boss);
        add(boss);
        // Boss is dying too when its child's hook sends this message, so Regroup asks for a
        // routine on a component that is about to go.
        add(minion).at["destroy"] = [](Hooked& h) { h.world().send_message(*h.owner().parent(), "Regroup"); };
        w.step();
        w.world.destroy(&boss);
        w.step();
        ASSERT_EQ(routines(), 0u) << "a routine of a destroyed component is still live";
        take();
        w.step(2);
        EXPECT_THAT(take(), Not(Contains("Boss.tick")));
    }
}

TEST_F(Review, HooksMayAddComponentsToTheirDyingObject) {
    const struct {
        const char* hook;
        bool teardown; // the scene goes, rather than the object at the end of the frame
    } cases[] = {{"deactivate", false}, {"destroy", false}, {"deactivate", true}, {"destroy", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hook) + (c.teardown ? " at teardown" : " at the end of the frame"));
        auto& w = make();
        Scene& s = w.world.begin_scene("shed");
        SceneObject& x = s.create_object("X");
        // Adds to the component list of an object on its way out. The new component has nothing in
        // its own `at`, so it adds no further one and the chain ends there.
        add(x).at[c.hook] = [](Hooked& h) { h.world().add_component<Hooked>(h.owner()); };
        add(x); // one after it, reached once the list has grown
        w.step();
        if (c.teardown) {
            w.world.start_scene(std::make_unique<Scene>(w.world, "next", -1));
        } else {
            w.world.destroy(&x);
            w.step();
        }
        EXPECT_THAT(journal, Contains("X.destroy"));
        // Covers the first two components and the one the hook added, since all of them write
        // under the name X.
        expect_balanced("X");
        EXPECT_EQ(routines(), 0u);
    }
}

TEST_F(Review, ObjectsMadeUnderADyingObjectByItsHooksGoWithIt) {
    auto& w = make();
    Scene& s = w.world.begin_scene("sparks");
    SceneObject& boss = s.create_object("Boss");
    SceneObject& minion = s.create_object("Minion", &boss);
    add(boss);
    add(minion).at["destroy"] = [](Hooked& h) {
        // The owner's parent is Boss, so Spark joins a family that is already being destroyed. Its
        // tickOnActivate would also leave a routine behind if Spark were activated and then
        // forgotten.
        SceneObject& spark = h.world().create_object("Spark", h.owner().parent());
        h.world().add_component<Hooked>(spark).tickOnActivate = true;
    };
    w.step();
    w.world.destroy(&boss);
    w.step();
    EXPECT_FALSE(in_scene("Spark")) << "left behind under a freed parent";
    EXPECT_THAT(journal, Contains("Spark.destroy"));
    expect_balanced("Spark");
    EXPECT_EQ(routines(), 0u);
    w.step();
    EXPECT_TRUE(w.world.scene()->objects().empty());
}

// ---------------------------------------------------------------------------------------------------------
// Copies and scenes built in code

TEST_F(Review, ACopyMayBeParentedInsideItsOriginal) {
    for (const bool under_child : {false, true}) {
        SCOPED_TRACE(under_child ? "under the original's child" : "under the original");
        auto& w = make();
        Scene& s = w.world.begin_scene("nest");
        SceneObject& a = s.create_object("A");
        SceneObject& b = s.create_object("B", &a);
        add(a);
        add(b);
        w.step();
        take();
        SceneObject& parent = under_child ? b : a;
        // The copy becomes part of the tree it is copied from. A copy that read the children while
        // adding to them could meet itself and nest again, so the checks below want exactly one
        // child, B, with no children of its own.
        SceneObject& copy = w.world.instantiate(a, Vec3(1.0f, 2.0f, 3.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), &parent);
        EXPECT_EQ(copy.parent(), &parent);
        EXPECT_EQ(parent.transform().children().back(), &copy.transform());
        ASSERT_EQ(copy.transform().children().size(), 1u);
        EXPECT_EQ(copy.transform().children()[0]->object().name(), "B");
        EXPECT_TRUE(copy.transform().children()[0]->children().empty());
        // A and B, plus one copy of each.
        EXPECT_EQ(w.world.scene()->objects().size(), 4u);
        EXPECT_NEAR(copy.transform().position().y, 2.0f, 1e-5f);
        // Each object is created and activated before its child. No start appears, as the world
        // has not been stepped since the copy.
        EXPECT_THAT(take(), ElementsAre("A.create", "A.activate", "B.create", "B.activate"));
    }
}

TEST_F(Review, ObjectsOfASceneBuiltInCodeRunNoHooksBeforeItStarts) {
    auto& w = make();
    w.world.begin_scene("old").create_object("Old");
    w.step();
    Scene& s = w.world.begin_scene("new");
    SceneObject& x = s.create_object("X");
    x.set_tag("T");
    add(x);
    // Switching off and on would normally run the activation hooks; before the scene starts it
    // must leave no trace.
    x.set_active(false);
    x.set_active(true);
    EXPECT_THAT(take(), IsEmpty()) << "hooks of a scene that has not started";
    w.step();
    // One step runs the whole opening, with a single activate despite the switching above.
    EXPECT_THAT(take(), ElementsAre("X.create", "X.activate", "X.start", "X.update"));
    EXPECT_EQ(w.world.find_with_tag("T"), &x);
}

// ---------------------------------------------------------------------------------------------------------
// Routines

TEST_F(Review, EveryRoutineAwaitingOneRoutineGoesOnWhenItEnds) {
    auto& w = make();
    SceneObject& o = w.world.begin_scene("wait").create_object("O");
    Hooked& h = add(o);
    w.step();
    take();
    const RoutineHandle sleeper = h.start_routine("Sleep", h.Sleep(0.05f));
    h.start_routine("First", h.After(sleeper, "first"));
    h.start_routine("Second", h.After(sleeper, "second"));
    for (int i = 0; i < 5; ++i) w.step();
    std::vector<std::string> routine_steps;
    // Update entries are left out, since they come every frame and would bury the order being
    // checked.
    for (const std::string& e : take())
        if (e.find("update") == std::string::npos) routine_steps.push_back(e);
    // Both waiters go on after the sleeper's own last note, in the order they were started.
    EXPECT_THAT(routine_steps, ElementsAre("O.slept", "O.first", "O.second"));
    EXPECT_EQ(routines(), 0u);
}

// ---------------------------------------------------------------------------------------------------------
// Values from data

TEST_F(Review, NumbersAnIntegerOperationCannotHoldAreRefused) {
    auto& w = make();
    SceneObject& o = w.world.begin_scene("ops").create_object("O");
    Hooked& h = add(o);
    w.step();
    const OpInfo& set_count = *h.class_desc().op("SetCount");
    const float inf = std::numeric_limits<float>::infinity();
    const float refused[] = {3e9f, -3e9f, inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    for (const float v : refused) {
        SCOPED_TRACE(v);
        // Reset for each value, so a changed count points at the call just made.
        h.count = 7;
        EXPECT_FALSE(w.world.call(h, set_count, Arg{v}));
        EXPECT_EQ(h.count, 7);
    }
    // The fraction is dropped toward zero on both sides, so -2.75 gives -2 and not -3. The last
    // two values sit at the ends of what int32 can take from a float.
    const struct {
        float in;
        std::int32_t out;
    } kept[] = {{2.75f, 2}, {-2.75f, -2}, {2147483520.0f, 2147483520}, {-2147483648.0f, -2147483647 - 1}};
    for (const auto& c : kept) {
        EXPECT_TRUE(w.world.call(h, set_count, Arg{c.in})) << c.in;
        EXPECT_EQ(h.count, c.out) << c.in;
    }
}

TEST_F(Review, ASceneEventNumberOutsideTheFloatRangeIsAProblem) {
    // Both numbers fit a double but not a float, whose largest value is about 3.4e38, so it is the
    // narrowing to float that must be refused.
    for (const char* number : {"1e300", "-1e39"}) {
        SCOPED_TRACE(number);
        auto& w = make();
        const LoadResult r = w.load_text(
            R"({ "objects": [ { "id": "a", "components": [ { "type": "Hooked", "onFire": [
                 { "call": "@a/Hooked", "method": "SetSpeed", "arg": )" +
            std::string(number) + " } ] } ] } ] }");
        EXPECT_EQ(r.scene, nullptr);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_THAT(r.problems[0].text, HasSubstr("out of range"));
    }
}

TEST_F(Review, MalformedScenesAreListedAsProblemsNeverThrown) {
    // Columns count from 1. In the first text the opening brace of the first empty object is
    // character 16; in the second, 1e400 begins at character 45.
    const struct {
        const char* what;
        std::string json;
        std::string problem; // "line:col: message"
    } cases[] = {
        {"two objects with neither id nor name", R"({ "objects": [ {}, {} ] })", "1:16: an object needs"},
        {"a number no double holds", R"({ "objects": [ { "id": "a", "position": [0, 1e400, 0] } ] })",
         "1:45: number overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& w = make();
        // Declared outside the macro because ASSERT_NO_THROW runs its statement in a scope of its
        // own, and the result is read afterwards.
        LoadResult r;
        ASSERT_NO_THROW(r = w.load_text(c.json));
        EXPECT_EQ(r.scene, nullptr);
        ASSERT_FALSE(r.problems.empty());
        EXPECT_THAT(r.problems[0].text, HasSubstr("test.json:" + c.problem));
    }
}

TEST_F(Review, ADesktopRunChecksTheSceneNameBeforeLookingForItsDemo) {
    // Not --headless: a plain start looks for the demo of its scene, under content/demos.
    const std::string content = (testing::source_dir() / "content").string();
    std::string error;
    // Parsing accepts the odd name; it is run_game that refuses it, with exit code 2.
    const std::optional<GameOptions> options = parse_game_options({"--content", content, "--scene", "../build"}, error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out, err;
    EXPECT_EQ(run_game(*options, out, err), 2);
    EXPECT_THAT(err.str(), HasSubstr("not on the build list"));
    // From content/demos, "../build" leads back up into content. An error that named build.json
    // would show that a path had been made from the name before it was checked against the list.
    EXPECT_THAT(err.str(), Not(HasSubstr("build.json")));
}

} // namespace
} // namespace fieldops
