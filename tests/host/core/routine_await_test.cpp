/*
 * Checks that several routines awaiting the same started routine all go on once it ends, in the
 * order they began to wait, and that the scheduler holds no routine afterwards.
 */
#include "support/hooked_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using testing::Hooked;

// Routines that await another routine.
class RoutineAwait : public testing::HookedWorld {};

TEST_F(RoutineAwait, EveryRoutineAwaitingOneRoutineGoesOnWhenItEnds) {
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
    // Hooks and routines share one log, so the update lines are dropped before the order is
    // compared.
    for (const std::string& e : take())
        if (e.find("update") == std::string::npos) routine_steps.push_back(e);
    EXPECT_THAT(routine_steps, ElementsAre("O.slept", "O.first", "O.second"));
    EXPECT_EQ(routines(), 0u);
}

} // namespace
} // namespace fieldops
