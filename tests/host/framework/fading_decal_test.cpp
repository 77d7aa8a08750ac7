/*
 * Loads a decal under a wall beside an item pool and lets time run past its lifetime, then checks
 * by scene path that its root has moved under the pool and is hidden.
 */
#include "interaction/interaction_test_world.hpp"

namespace fieldops::testing {
namespace {

using FadingDecalTest = InteractionTest;

TEST_F(FadingDecalTest, AMarkGoesBackToThePoolAfterItsLifetime) {
    struct Case {
        const char* what;
        const char* fields;
        const char* root;   // where the mark's root is while shown
        const char* pooled; // where it waits afterwards
    };
    for (const Case& c : {
             Case{"its own object as the root", "", "Wall/Mark/Face", "Pool/Face"},
             Case{"a named root", R"(, "parentObj": "@Mark")", "Wall/Mark", "Pool/Mark"},
         }) {
        SCOPED_TRACE(c.what);
        play(std::string(R"({ "objects": [ { "id": "Pool", "components": [ { "type": "ItemPool" } ] },
            { "id": "Wall", "children": [ { "id": "Mark", "children": [ { "id": "Face", "components": [
                { "type": "FadingDecal", "lifetime": 0.5)") +
             c.fields + " } ] } ] } ] } ] }");
        // Still inside the lifetime of 0.5; the next run brings the total to 0.6, past its end.
        run(0.4);
        EXPECT_TRUE(shown(c.root));
        run(0.2);
        // The root is moved, not copied: its old path is empty and, when named, Mark goes instead
        // of Face alone.
        EXPECT_EQ(find(c.root), nullptr);
        ASSERT_TRUE(exists(c.pooled));
        EXPECT_FALSE(shown(c.pooled)) << "waiting to be placed again";
    }
}

} // namespace
} // namespace fieldops::testing
