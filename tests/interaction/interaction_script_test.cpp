/*
 * Plays small JSON levels in which an eye casts a use ray and checks what that ray does to two
 * icons and to the object it hits. item() builds the target boxes, ray_level() wraps them with the
 * eye and its helpers, and the fixture turns the eye and steps a frame. The icon tests read
 * visibility after a frame; the press tests drive the shared `use` state and then read component
 * flags, recorded sounds and missing-reference lines.
 */
#include "interaction_test_world.hpp"

#include "interaction/doors.hpp"
#include "interaction/drawers.hpp"
#include "interaction/radio.hpp"

#include <gmock/gmock.h>

#include <functional>

namespace fieldops::testing {
namespace {

// A 0.5-unit box tagged `tag` whose near face is `distance` in front of the eye (or beside it, by x).
std::string item(const std::string& id, const std::string& tag, float distance, const std::string& extra = "",
                 float x = 0.0f) {
    // The text opens with a comma so that it can follow the fixed objects of a level, and `extra`
    // must open with one too, since it lands right after the Collider. The centre sits half a box
    // behind the near face: a distance of 2 gives z = 2.25 and a box from 2.0 to 2.5.
    return R"(, { "id": ")" + id + R"(", "tag": ")" + tag + R"(", "position": [)" + std::to_string(x) + ", 1, " +
           std::to_string(distance + 0.25f) + R"(], "components": [ { "type": "Collider", "size": [0.5, 0.5, 0.5] })" +
           extra + " ] }";
}

// The eye at (0, 1, 0) looking along +z with the use ray on it. Both icons start shown, a state the ray
// itself never leaves them in, so that "as they were" can be told apart.
std::string ray_level(const std::string& items) {
    // Fx is spatial and does not play on start, so a sound recorded on it comes from an operation
    // the test caused.
    return R"({ "objects": [
        { "id": "Tally", "components": [ { "type": "Tally" } ] },
        { "id": "Hand" }, { "id": "Cross" }, { "id": "Locked", "active": false },
        { "id": "Fx", "components": [ { "type": "SoundSource", "playOnStart": false, "spatialBlend": 1 } ] },
        { "id": "Eye", "position": [0, 1, 0], "components": [
            { "type": "InteractionScript", "handIconObject": "@Hand", "Crosshair": "@Cross" } ] })" +
           items + " ] }";
}

class InteractionScriptTest : public InteractionTest {
protected:
    void look_at(const std::string& path) {
        at("Eye").transform().look_at(at(path).transform().position());
        t->step();
    }
    void look_along(Vec3 direction) {
        at("Eye").transform().look_at(at("Eye").transform().position() + direction);
        t->step();
    }
};

// The rows put the limit of reach between 3.9, where the radio still answers, and 4.5, where the
// drawer no longer does. The crate's child collider is centred at z = 3 - 0.5 = 2.5, so the ray
// meets it at 2.4, and the tag that shows the hand has to come from the body above it.
TEST_F(InteractionScriptTest, TheHandReplacesTheCrosshairOnlyForAUsableTagWithinReach) {
    struct Case {
        const char* what;
        std::string items;
        bool hand;
        bool crosshair;
    };
    // A kinematic crate tagged "Drawer" whose only collider sits on an untagged child.
    const std::string crate = R"(, { "id": "Crate", "tag": "Drawer", "position": [0, 1, 3], "components": [
        { "type": "Body", "kinematic": true } ], "children": [ { "id": "Front", "position": [0, 0, -0.5],
        "components": [ { "type": "Collider", "size": [0.5, 0.5, 0.2] } ] } ] })";
    for (const Case& c : {
             Case{"drawer in reach", item("Item", "Drawer", 3.5f), true, false},
             Case{"drawer out of reach", item("Item", "Drawer", 4.5f), false, true},
             Case{"radio at the edge", item("Item", "Radio", 3.9f), true, false},
             Case{"objective", item("Item", "Objective", 2.0f), true, false},
             Case{"door", item("Item", "Door", 2.0f), true, false},
             Case{"sliding door", item("Item", "DoorUp", 2.0f), true, false},
             Case{"nothing at all", "", false, true},
             // Any other tag within reach leaves both icons as they were.
             Case{"untagged", item("Item", "Untagged", 2.0f), true, true},
             Case{"a pick-up", item("Item", "Usable", 2.0f), true, true},
             Case{"a wall before a drawer", item("Wall", "Untagged", 1.0f) + item("Item", "Drawer", 2.0f), true, true},
             Case{"a body's collider answers as the body", crate, true, false},
         }) {
        SCOPED_TRACE(c.what);
        play(ray_level(c.items));
        EXPECT_EQ(shown("Hand"), c.hand);
        EXPECT_EQ(shown("Cross"), c.crosshair);
    }
}

TEST_F(InteractionScriptTest, AnUntaggedHitKeepsWhatTheLastTaggedOrEmptyFrameShowed) {
    // The wall is 3 units to the side, clear of the first ray. Turned to its centre (3, 1, 2.25),
    // the ray enters the box after about 3.44 units, so the wall is within reach and the icons
    // kept there do not come from a miss.
    play(ray_level(item("Item", "Drawer", 2.0f) + item("Wall", "Untagged", 2.0f, "", 3.0f)));
    const auto icons = [&] { return std::pair{shown("Hand"), shown("Cross")}; };
    EXPECT_EQ(icons(), std::pair(true, false));
    look_at("Wall");
    EXPECT_EQ(icons(), std::pair(true, false)) << "the hand stays up over the wall";
    // The empty frame swaps the pair, so the second look at the wall has to keep the opposite
    // state. Together the two looks show that an untagged hit writes neither icon.
    look_along({-1, 0, 0});
    EXPECT_EQ(icons(), std::pair(false, true)) << "open space";
    look_at("Wall");
    EXPECT_EQ(icons(), std::pair(false, true)) << "the crosshair stays";
    look_at("Item");
    EXPECT_EQ(icons(), std::pair(true, false));
}

// Each row carries its own check because the components expose different state. Rows where the tag
// and the hit object's component do not match expect no operation and no report.
TEST_F(InteractionScriptTest, APressOperatesTheTagsComponentOnTheHitCollidersObject) {
    struct Case {
        const char* what;
        std::string items;
        std::function<void(InteractionScriptTest&)> expect;
    };
    const std::string drawer = R"(, { "type": "Drawer", "openDistance": 0.4, "openSpeed": 1 })";
    const std::string radio = R"(, { "type": "Radio", "myFx": "@Fx/SoundSource", "radioSound": "sound:beep" })";
    const std::string objective = R"(, { "type": "MissionRaycast", "objSound": "sound:pickup",
        "onDie": [ { "call": "@Tally/Tally", "method": "Count" } ] })";
    const std::string door = R"(, { "type": "DoorScript", "myFx": "@Fx/SoundSource", "doorSound": "sound:beep",
        "lockedText": "@Locked" })";
    const std::string door_up =
        R"(, { "type": "DoorUpScript", "myFx": "@Fx/SoundSource", "doorUpSound": "sound:beep",
        "lockedText": "@Locked" })";
    // The returned check holds copies of `path` and `open`: it runs later in the loop, when the
    // string made for the argument no longer exists.
    const auto drawer_open = [](const std::string& path, bool open) {
        return [=](InteractionScriptTest& test) { EXPECT_EQ(test.get<Drawer>(path).isOpen, open); };
    };
    for (const Case& c : {
             Case{"a drawer", item("Item", "Drawer", 2.0f, drawer), drawer_open("Item", true)},
             Case{"a drawer out of reach", item("Item", "Drawer", 4.5f, drawer), drawer_open("Item", false)},
             Case{"a radio", item("Item", "Radio", 2.0f, radio),
                  [](InteractionScriptTest& test) {
                      EXPECT_TRUE(test.get<Radio>("Item").play);
                      ASSERT_EQ(test.sounds().size(), 1u);
                      EXPECT_EQ(test.sounds()[0].clip, "beep");
                      EXPECT_EQ(test.sounds()[0].source, "Fx") << "on its own source, positional";
                      EXPECT_FLOAT_EQ(test.sounds()[0].spatial_blend, 1.0f);
                  }},
             Case{"an objective item", item("Item", "Objective", 2.0f, objective),
                  [](InteractionScriptTest& test) {
                      EXPECT_FALSE(test.exists("Item"));
                      EXPECT_EQ(test.get<Tally>("Tally").count, 1);
                      ASSERT_EQ(test.sounds().size(), 1u);
                      // 2.25 is the near face at 2 plus half the box's depth, so the sound is
                      // placed at the item's centre although the item itself is already gone.
                      EXPECT_EQ(test.sounds()[0].position, Vec3(0, 1, 2.25f)) << "from the item";
                  }},
             Case{"a hinged door", item("Item", "Door", 2.0f, door),
                  [](InteractionScriptTest& test) {
                      EXPECT_TRUE(test.get<DoorScript>("Item").open);
                      EXPECT_EQ(test.sounds().size(), 1u);
                  }},
             Case{"a sliding door", item("Item", "DoorUp", 2.0f, door_up),
                  [](InteractionScriptTest& test) {
                      EXPECT_TRUE(test.get<DoorUpScript>("Item").is_open());
                      EXPECT_EQ(test.sounds().size(), 1u);
                  }},
             // The tag picks the operation: a drawer tagged "Radio" is left alone, and so is a drawer whose
             // collider is on a child of it, however the ray sees the pair.
             Case{"a drawer tagged as a radio", item("Item", "Radio", 2.0f, drawer), drawer_open("Item", false)},
             Case{"a tag without its component", item("Item", "Drawer", 2.0f), [](InteractionScriptTest&) {}},
             Case{"a drawer above the collider",
                  R"(, { "id": "Crate", "tag": "Drawer", "position": [0, 1, 3], "components": [
                      { "type": "Body", "kinematic": true })" +
                      drawer + R"( ], "children": [ { "id": "Front", "position": [0, 0, -0.5],
                      "components": [ { "type": "Collider", "size": [0.5, 0.5, 0.2] } ] } ] })",
                  drawer_open("Crate", false)},
         }) {
        SCOPED_TRACE(c.what);
        play(ray_level(c.items));
        press_use();
        // A further frame with Use up shows that releasing the button operates nothing: a second
        // toggle would close the drawer or add a sound.
        t->step();
        c.expect(*this);
        // For the drawer tag without its component this is the whole check: the press passes
        // without a missing-reference line.
        EXPECT_THAT(missing_lines(), ::testing::IsEmpty());
    }
}

TEST_F(InteractionScriptTest, HoldingUseOperatesOnceAndEachNewPressAgain) {
    play(ray_level(item("Item", "Radio", 2.0f,
                        R"(, { "type": "Radio", "myFx": "@Fx/SoundSource", "radioSound": "sound:beep" })")));
    // Driven by hand because press_use() lets go after one frame. `down` is set for one frame and
    // `held` for eleven, so acting on `held` would flip the radio eleven times.
    use.held = use.down = true;
    t->step();
    use.down = false;
    t->step(10);
    // No frame runs between this release and the next press, so the second operation has to be
    // told by `down`, not by a gap in `held`.
    use.held = false;
    EXPECT_TRUE(get<Radio>("Item").play);
    EXPECT_EQ(sounds().size(), 1u);
    press_use();
    EXPECT_FALSE(get<Radio>("Item").play);
    EXPECT_EQ(sounds().size(), 2u);
}

// A missing reference costs the sound but not the state change. The reported line names object,
// component and field, and ElementsAre also requires that nothing else is reported.
TEST_F(InteractionScriptTest, ARadioWithoutItsSourceFlipsAndReportsTheHole) {
    play(ray_level(item("Item", "Radio", 2.0f, R"(, { "type": "Radio", "radioSound": "sound:beep" })")));
    press_use();
    EXPECT_TRUE(get<Radio>("Item").play);
    EXPECT_TRUE(sounds().empty());
    EXPECT_THAT(missing_lines(), ::testing::ElementsAre("missing Item/Radio.myFx"));
}

} // namespace
} // namespace fieldops::testing
