/*
 * Moves drawers by their named operations and checks where they stop, how long they take and how
 * they react when used midway. drawer_level() builds a scene with one Drawer, call() invokes an
 * operation on it, and the tests advance game time and compare the object's position with the ends
 * the drawer worked out. The last test covers DrawerScript, which moves nothing itself but
 * switches a state machine and plays a sound.
 */
#include "interaction_test_world.hpp"

#include "host/anim/state_machine.hpp"
#include "interaction/drawers.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

// Must match the position written in drawer_level(), because the expected ends are offsets from
// it.
constexpr Vec3 k_placed{1, 1, 2};

std::string drawer_level(const std::string& drawer_fields, const std::string& rotation = "[0, 0, 0]") {
    return R"({ "objects": [ { "id": "Drawer", "tag": "Drawer", "position": [1, 1, 2], "rotation": )" + rotation +
           R"(, "components": [ { "type": "Collider", "size": [0.5, 0.2, 0.5] }, { "type": "Drawer", )" +
           drawer_fields + " } ] } ] }";
}

class DrawerTest : public InteractionTest {
protected:
    void call(const std::string& op) {
        Component& drawer = component("Drawer", "Drawer");
        t->world.call(drawer, *drawer.class_desc().op(op), {});
    }
    Vec3 position() const { return at("Drawer").transform().position(); }
    // One of the drawer's own end positions, as it worked them out at its start.
    Vec3 end(const char* which) {
        // Reads the end through reflection, one float at a time, so a test compares with the very
        // value the drawer moves to.
        Component& drawer = component("Drawer", "Drawer");
        const FieldInfo& f = *drawer.class_desc().field(which);
        return {*f.float_part(drawer, 'x'), *f.float_part(drawer, 'y'), *f.float_part(drawer, 'z')};
    }
};

TEST_F(DrawerTest, ADrawerTravelsAgainstItsForwardAxisToOpenAndLandsOnItsEnd) {
    struct Case {
        const char* what;
        std::string fields;
        std::string rotation;
        const char* op;
        const char* end_field; // the end it comes to rest on
        Vec3 end;              // where that end lies
        double arrives;        // s of game time by which it is there
    };
    for (const Case& c : {
             // 21 steps of 0.02 s: twenty whole ones and a last 0.015 that lands on the end.
             Case{"placed closed", R"("openDistance": 0.415, "openSpeed": 1)", "[0, 0, 0]", "changeState",
                  "positionOpen", k_placed - Vec3(0, 0, 0.415f), 0.42},
             Case{"turned a quarter", R"("openDistance": 0.3, "openSpeed": 1.4)", "[0, 90, 0]", "openDrawer",
                  "positionOpen", k_placed - Vec3(0.3f, 0, 0), 0.22},
             // Placed open, it closes the other way: along its forward axis.
             Case{"placed open", R"("isOpen": true, "openDistance": 0.5, "openSpeed": 2)", "[0, 0, 0]", "closeDrawer",
                  "positionClosed", k_placed + Vec3(0, 0, 0.5f), 0.26},
         }) {
        SCOPED_TRACE(c.what);
        play(drawer_level(c.fields, c.rotation));
        t->step(10);
        EXPECT_EQ(position(), k_placed) << "nothing moves before it is used";
        EXPECT_LT(glm::distance(end(c.end_field), c.end), 1e-6f);
        call(c.op);
        // With 0.02 s steps, 1.4 units a second is 0.028 a step, so 0.3 takes 11 steps or 0.22 s;
        // at speed 2, 0.5 takes 13 steps or 0.26 s. Stopping 0.04 s early leaves the drawer short
        // of its end.
        run(c.arrives - 0.04);
        EXPECT_GT(glm::distance(position(), c.end), Drawer::k_arrived) << "still on its way";
        run(0.06);
        // Exact equality is asked only against the drawer's own end. The end worked out in the
        // table may differ by float rounding, so it was matched to 1e-6 above.
        EXPECT_EQ(position(), end(c.end_field)) << "landed exactly";
        t->step(10);
        EXPECT_EQ(position(), end(c.end_field));
    }
}

TEST_F(DrawerTest, OpenDistanceFourTenthsAtOneUnitASecondTakesFourTenthsOfASecond) {
    play(drawer_level(R"("openDistance": 0.4, "openSpeed": 1)"));
    call("changeState");
    run(0.36); // 19 steps of 0.02 s
    EXPECT_GT(glm::distance(position(), k_placed - Vec3(0, 0, 0.4f)), 0.01f);
    run(0.03);
    EXPECT_NEAR(glm::distance(position(), k_placed - Vec3(0, 0, 0.4f)), 0.0f, 1e-5f);
}

TEST_F(DrawerTest, ToggledMidwayADrawerTurnsBackFromWhereItIs) {
    play(drawer_level(R"("openDistance": 1, "openSpeed": 1)"));
    call("changeState");
    run(0.5);
    // Opening lowers z, so the distance out is placed minus current: about 0.5 after half a second
    // at one unit a second.
    const float out = k_placed.z - position().z;
    EXPECT_GT(out, 0.4f);
    EXPECT_LT(out, 0.6f);
    call("changeState");
    run(0.2);
    // 0.2 s of closing takes back 0.2 units. The tolerance is a little more than one step of 0.02.
    EXPECT_NEAR(k_placed.z - position().z, out - 0.2f, 0.025f) << "closing from where it stood";
    run(0.6);
    EXPECT_EQ(position(), k_placed);
}

TEST_F(DrawerTest, ADrawerWithoutDistanceOrSpeedStaysPut) {
    // Each case leaves out one of the two fields, so either default alone is enough to keep the
    // drawer still.
    for (const char* fields : {R"("openDistance": 0.4)", R"("openSpeed": 1)"}) {
        SCOPED_TRACE(fields);
        play(drawer_level(fields));
        call("changeState");
        run(1.0);
        EXPECT_EQ(position(), k_placed);
    }
}

TEST_F(DrawerTest, ADrawerScriptDrivesItsStateMachineAndSoundsEveryChange) {
    play(R"({ "objects": [ { "id": "Drawer", "components": [
        { "type": "StateMachine", "controller": "anim:drawer" },
        { "type": "SoundSource", "playOnStart": false, "spatialBlend": 1 },
        { "type": "DrawerScript", "myFx": "@Drawer/SoundSource", "doorSound": "sound:beep" } ] } ] })");
    const StateMachine& machine = get<StateMachine>("Drawer");
    EXPECT_FALSE(machine.get_bool("isOpen"));
    Component& script = component("Drawer", "DrawerScript");
    // Goes through both directions and opens a second time, so the flag has to toggle and not just
    // be set. Two steps give the machine time to follow it into the matching state.
    for (const bool open : {true, false, true}) {
        t->world.call(script, *script.class_desc().op("ChangeDrawerState"), {});
        t->step(2);
        EXPECT_EQ(machine.get_bool("isOpen"), open);
        EXPECT_TRUE(machine.is_in_state(open ? "Open" : "Closed"));
    }
    ASSERT_EQ(sounds().size(), 3u);
    EXPECT_EQ(sounds()[0].clip, "beep");
    EXPECT_EQ(sounds()[0].source, "Drawer");
}

} // namespace
} // namespace fieldops::testing
