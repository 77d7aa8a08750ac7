/*
 * Destroys objects and whole scenes while their hooks start routines, add components or create
 * objects, and checks that nothing of it is left behind. The tests build a scene, hang a lambda on
 * a hook of a Hooked component through `at`, step the world so the objects are live, then trigger
 * the destruction. Two paths are covered: destroy() takes effect within the next step, while
 * start_scene() tears the old scene down at once. The journal of hook calls and the count of live
 * routines give the verdict.
 */
#include "support/hooked_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fieldops {
namespace {

using ::testing::Contains;
using testing::Hooked;
using testing::journal;
using ::testing::Not;

// Destruction and teardown while hooks run: what the hooks start or make goes with the dying object.
class Destruction : public testing::HookedWorld {};

TEST_F(Destruction, RoutinesStartedByDestructionHooksNeverOutliveTheirOwner) {
    {
        SCOPED_TRACE("a copy made by a destruction hook while the scene is torn down");
        auto& w = make();
        Scene& s = w.world.begin_scene("old");
        SceneObject& spawner = s.create_object("Spawner");
        SceneObject& effect = s.create_object("Effect");
        add(effect).tickOnActivate = true;
        add(spawner).at["destroy"] = [&effect](Hooked& h) { h.world().instantiate(effect); };
        w.step(2);
        take();
        w.world.start_scene(std::make_unique<Scene>(w.world, "next", -1));
        // Asserted before the next step, which would resume a leftover routine on a component
        // already freed.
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
        // The child still reaches its parent while both are dying, so the boss gets a message, and
        // starts a routine, after its own destruction was asked for.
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

TEST_F(Destruction, HooksMayAddComponentsToTheirDyingObject) {
    const struct {
        const char* hook;
        bool teardown; // the scene goes, rather than the object at the end of the frame
    } cases[] = {{"deactivate", false}, {"destroy", false}, {"deactivate", true}, {"destroy", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hook) + (c.teardown ? " at teardown" : " at the end of the frame"));
        auto& w = make();
        Scene& s = w.world.begin_scene("shed");
        SceneObject& x = s.create_object("X");
        // The hook runs while the object's components are being gone through, so that pass has to
        // survive the list growing under it. The new component gets no `at` entry and so adds
        // nothing further.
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
        expect_balanced("X");
        EXPECT_EQ(routines(), 0u);
    }
}

TEST_F(Destruction, ObjectsMadeUnderADyingObjectByItsHooksGoWithIt) {
    auto& w = make();
    Scene& s = w.world.begin_scene("sparks");
    SceneObject& boss = s.create_object("Boss");
    SceneObject& minion = s.create_object("Minion", &boss);
    add(boss);
    add(minion).at["destroy"] = [](Hooked& h) {
        // The parent is already being destroyed, so Spark and its routine have to go within the
        // same step.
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

} // namespace
} // namespace fieldops
