/*
 * Checks that a component added to a scene built in code stays silent until the world's next step,
 * which then runs its hooks in order.
 */
#include "support/hooked_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A scene built in code runs its hooks only once it starts.
class SceneInCode : public testing::HookedWorld {};

TEST_F(SceneInCode, ObjectsOfASceneBuiltInCodeRunNoHooksBeforeItStarts) {
    auto& w = make();
    w.world.begin_scene("old").create_object("Old");
    w.step();
    Scene& s = w.world.begin_scene("new");
    SceneObject& x = s.create_object("X");
    x.set_tag("T");
    add(x);
    // Switching off and on before the start must leave no trace: X.activate is expected once, and
    // no line for the deactivation.
    x.set_active(false);
    x.set_active(true);
    EXPECT_THAT(take(), IsEmpty()) << "hooks of a scene that has not started";
    w.step();
    EXPECT_THAT(take(), ElementsAre("X.create", "X.activate", "X.start", "X.update"));
    EXPECT_EQ(w.world.find_with_tag("T"), &x);
}

} // namespace
} // namespace fieldops
