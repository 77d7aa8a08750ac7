/*
 * Tests missions that cast a ray from the viewer or take an item when called on it. The level puts
 * an eye at (0, 1, 0) looking along +z, with boxes at chosen distances; a frame casts the ray,
 * sets the hand icon and, while use is held, takes the item hit. A Tally bound to onDie counts
 * what was taken, and recorded sounds give the clip, position and volume. The state of use carries
 * over between levels, so tests that play several release it after each case.
 */
#include "timed_test_world.hpp"

#include "host/core/transform.hpp"
#include "missions/raycast_objectives.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

// A 0.5-unit box tagged `tag` whose near face is `distance` in front of (or beside, by x) the eye.
std::string item(const std::string& id, const std::string& tag, float distance, float x = 0.0f,
                 const std::string& extra = "") {
    // The position is the box's centre, so half its depth is added: distance 4.9 puts the centre
    // at 5.15 and the near face at 4.9. The height of 1 is the eye's, which keeps the box on the
    // ray.
    return R"(, { "id": ")" + id + R"(", "tag": ")" + tag + R"(", "position": [)" + std::to_string(x) + ", 1, " +
           std::to_string(distance + 0.25f) + R"(], "components": [ { "type": "Collider", "size": [0.5, 0.5, 0.5] })" +
           extra + " ] }";
}

// The eye at (0, 1, 0) looking along +z with `viewer` on it, a hand icon, a tally bound to its onDie, and
// whatever else the test puts in front of it.
std::string view_level(const std::string& viewer, const std::string& items, bool icon = true) {
    // FuseRaycast takes its sound under another field name than the other viewer, hence the choice
    // by type. The items are appended after Eye and have to bring their own leading comma, as item
    // does.
    return R"({ "objects": [
        { "id": "Tally", "components": [ { "type": "Tally" } ] },
        { "id": "Icon", "active": false },
        { "id": "Eye", "position": [0, 1, 0], "components": [ { "type": ")" +
           viewer + R"(", "onDie": [ { "call": "@Tally/Tally", "method": "Count" } ], )" +
           (viewer == "FuseRaycast" ? R"("fuseSound")" : R"("objSound")") + R"(: "sound:pickup")" +
           (icon ? R"(, "handIconObject": "@Icon")" : "") + R"( } ] })" + items + " ] }";
}

class RaycastObjectiveTest : public TimedTest {
protected:
    // The count rises through the onDie binding, so it shows that the event was raised and not
    // merely that the object went away.
    int taken() const { return get<Tally>("Tally").count; }
    // The frame is run here, so the caller sees the icon and any taking as they are after one
    // frame with the new view.
    void look_at(const std::string& path) {
        at("Eye").transform().look_at(at(path).transform().position());
        t->step();
    }
};

// The cases set the reach between 4.9 and 5.1 and pair each viewer with its own tag and the
// other's. An item that shows the icon must also be taken, and one that does not must stay.
TEST_F(RaycastObjectiveTest, TheIconShowsForTheViewersTagWithinReachOfTheNearestHit) {
    struct Case {
        const char* viewer;
        std::string items;
        bool icon;
    };
    // Lid has no tag and sits in front: its centre is at 3 - 0.5 = 2.5 and its near face at 2.4,
    // while the crate's own face is at 2.9. The ray meets Lid first, and the icon shows because
    // the hit counts as Crate, which has the body and the tag.
    const std::string crate = R"(, { "id": "Crate", "tag": "Objective", "position": [0, 1, 3], "components": [
        { "type": "Collider", "size": [2, 2, 0.2] }, { "type": "Body", "kinematic": true } ],
        "children": [ { "id": "Lid", "position": [0, 0, -0.5], "components": [
            { "type": "Collider", "size": [0.5, 0.5, 0.2] } ] } ] })";
    for (const Case& c : {
             Case{"ObjectiveScript", item("Item", "Objective", 4.9f), true},
             Case{"ObjectiveScript", item("Item", "Objective", 5.1f), false},
             Case{"FuseRaycast", item("Item", "Fuse", 4.9f), true},
             Case{"FuseRaycast", item("Item", "Objective", 2.0f), false},
             Case{"ObjectiveScript", item("Item", "Fuse", 2.0f), false},
             // Only the nearest hit counts: a wall in front hides the item behind it.
             Case{"ObjectiveScript", item("Wall", "Untagged", 1.0f) + item("Item", "Objective", 2.0f), false},
             // A collider moving with a body answers as the body's object.
             Case{"ObjectiveScript", crate, true},
         }) {
        SCOPED_TRACE(std::string(c.viewer) + c.items);
        play(view_level(c.viewer, c.items));
        EXPECT_EQ(shown("Icon"), c.icon);
        use.held = true;
        // Use stays held for two frames, yet one item must give one count and one sound.
        t->step(2);
        EXPECT_EQ(taken(), c.icon ? 1 : 0);
        EXPECT_EQ(sounds().size(), c.icon ? 1u : 0u);
        use.held = false;
    }
}

TEST_F(RaycastObjectiveTest, HoldingUseTakesTheLookedAtItemFromTheViewersPositionAndLookingAwayHidesTheIcon) {
    // Aside stands at the same depth but 3 units to the side and has no tag a viewer wants, so
    // turning to it gives a hit that must hide the icon.
    play(view_level("ObjectiveScript", item("Item", "Objective", 2.0f) + item("Aside", "Untagged", 2.0f, 3.0f)));
    EXPECT_TRUE(shown("Icon"));
    look_at("Aside");
    EXPECT_FALSE(shown("Icon")) << "in the same frame";
    look_at("Item");
    EXPECT_TRUE(shown("Icon"));
    t->step(5);
    EXPECT_EQ(taken(), 0) << "looking alone takes nothing";

    use.held = true;
    t->step();
    EXPECT_EQ(taken(), 1);
    EXPECT_FALSE(shown("Icon"));
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0].clip, "pickup");
    EXPECT_EQ(sounds()[0].position, Vec3(0, 1, 0)) << "the viewer's position, not the item's";
    EXPECT_EQ(sounds()[0].volume, 1.0f);
    EXPECT_FALSE(exists("Item"));
    // Use is still held and the view still points where Item was, so a second count would mean
    // that the item was taken twice.
    t->step(3);
    EXPECT_EQ(taken(), 1);
}

TEST_F(RaycastObjectiveTest, SweepingTheViewWithUseHeldTakesOneItemAFrame) {
    // Two side by side, and a third right behind the first.
    play(view_level("FuseRaycast", item("Left", "Fuse", 3.0f, -2.0f) + item("Right", "Fuse", 3.0f, 2.0f) +
                                       item("Behind", "Fuse", 3.6f, -2.4f)));
    use.held = true;
    // look_at runs one frame, which takes Left alone, since the ray stops at the nearest box.
    look_at("Left");
    EXPECT_EQ(taken(), 1);
    EXPECT_TRUE(exists("Behind"));
    t->step(); // the same view, now falling on the one behind
    EXPECT_EQ(taken(), 2);
    EXPECT_FALSE(exists("Behind"));
    look_at("Right");
    EXPECT_EQ(taken(), 3);
    t->step(5);
    EXPECT_EQ(taken(), 3);
    EXPECT_EQ(t->world.count_with_tag("Fuse"), 0u);
}

TEST_F(RaycastObjectiveTest, AnUnsetIconOrSoundIsSkippedAndTheItemIsStillTaken) {
    play(R"({ "objects": [
        { "id": "Tally", "components": [ { "type": "Tally" } ] },
        { "id": "Eye", "position": [0, 1, 0], "components": [ { "type": "ObjectiveScript",
            "onDie": [ { "call": "@Tally/Tally", "method": "Count" } ] } ] })" +
         item("Item", "Objective", 2.0f) + " ] }");
    // With neither handIconObject nor objSound set, the taking must still run to its end: the
    // event is raised, the item goes, and no "missing" entry is logged.
    use.held = true;
    t->step();
    EXPECT_EQ(taken(), 1);
    EXPECT_FALSE(exists("Item"));
    EXPECT_TRUE(sounds().empty());
    EXPECT_THAT(t->events(), ::testing::Not(::testing::Contains(::testing::HasSubstr("missing"))));
}

// ObjectGone, called as the use ray calls it on the item it hit.
TEST_F(RaycastObjectiveTest, ObjectGoneTakesAnObjectiveItemOnlyWhileUseIsHeld) {
    struct Case {
        const char* tag;
        bool use_held;
        bool taken;
    };
    for (const Case c : {Case{"Objective", true, true}, Case{"Objective", false, false}, Case{"Used", true, false}}) {
        SCOPED_TRACE(std::string(c.tag) + (c.use_held ? " held" : ""));
        // There is no viewer in this level, so nothing but the direct call below can take the
        // item. The item carries the mission itself, with its centre at (3, 1, 7.25).
        play(R"({ "objects": [ { "id": "Tally", "components": [ { "type": "Tally" } ] } )" +
             item("Item", "Objective", 7.0f, 3.0f,
                  R"(, { "type": "MissionRaycast", "objSound": "sound:beep",
                         "onDie": [ { "call": "@Tally/Tally", "method": "Count" } ] })") +
             " ] }");
        // The tag is changed after loading, so the third case tests the tag an item has at the
        // time of the call and not the one it was loaded with.
        at("Item").set_tag(c.tag);
        use.held = c.use_held;
        t->step();
        Component& mission = component("Item", "MissionRaycast");
        t->world.call(mission, *mission.class_desc().op("ObjectGone"), {});
        EXPECT_EQ(taken(), c.taken ? 1 : 0);
        EXPECT_TRUE(exists("Item")) << "until the end of the frame";
        // The destruction takes effect when this frame ends, which is why the item is checked on
        // both sides of the step.
        t->step();
        EXPECT_EQ(exists("Item"), !c.taken);
        // The size is asserted before the first sound is read, so a missing sound ends the test
        // instead of indexing an empty list.
        ASSERT_EQ(sounds().size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(sounds()[0].position, Vec3(3, 1, 7.25f)) << "the item's own position";
        }
        use.held = false;
    }
}

} // namespace
} // namespace fieldops::testing
