/*
 * Copies a two-object tree into a place under its own original and checks the shape, position and
 * hook order of the result.
 */
#include "support/hooked_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fieldops {
namespace {

using ::testing::ElementsAre;

// Copies made at run time, placed anywhere in the hierarchy, their original included.
class Copies : public testing::HookedWorld {};

TEST_F(Copies, ACopyMayBeParentedInsideItsOriginal) {
    for (const bool under_child : {false, true}) {
        SCOPED_TRACE(under_child ? "under the original's child" : "under the original");
        auto& w = make();
        Scene& s = w.world.begin_scene("nest");
        SceneObject& a = s.create_object("A");
        SceneObject& b = s.create_object("B", &a);
        add(a);
        add(b);
        w.step();
        // Drops the originals' own hook entries, so the check at the end sees only those of the
        // copy.
        take();
        SceneObject& parent = under_child ? b : a;
        SceneObject& copy = w.world.instantiate(a, Vec3(1.0f, 2.0f, 3.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), &parent);
        EXPECT_EQ(copy.parent(), &parent);
        EXPECT_EQ(parent.transform().children().back(), &copy.transform());
        // The copy now hangs under A or B; had the copying walked into it, there would be extra
        // children here and more than 4 objects (A, B and one copy of each) below.
        ASSERT_EQ(copy.transform().children().size(), 1u);
        EXPECT_EQ(copy.transform().children()[0]->object().name(), "B");
        EXPECT_TRUE(copy.transform().children()[0]->children().empty());
        EXPECT_EQ(w.world.scene()->objects().size(), 4u);
        EXPECT_NEAR(copy.transform().position().y, 2.0f, 1e-5f);
        EXPECT_THAT(take(), ElementsAre("A.create", "A.activate", "B.create", "B.activate"));
    }
}

} // namespace
} // namespace fieldops
