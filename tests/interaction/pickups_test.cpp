/*
 * Plays levels with a player, a floor, a mark pool and two counters, sends objects the pick-up
 * message and checks what is taken, sounded, freed or refused. Removal of a picked-up object waits
 * for the end of the frame, so a step comes between pick_up() and the checks for its absence. The
 * later tests sweep the player's capsule against a pick-up, tie keys to a locked door worked
 * through the use ray, and try a key in a level without a player.
 */
#include "interaction_test_world.hpp"

#include "host/framework/player_status.hpp"
#include "host/framework/stuck_arrow.hpp"
#include "host/physics/collider.hpp"
#include "host/physics/physics_service.hpp"
#include "interaction/doors.hpp"
#include "interaction/pickups.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

// The player, a floor, the level's pool and one-shot player, two tallies, and the pick-ups the test adds.
std::string pickup_level(const std::string& objects) {
    // player_objects() brings neither a leading nor a trailing comma, while `objects` must begin
    // with one. The floor's top is at y = -0.5 + 0.5 = 0, which the falling arrows are measured
    // against.
    return R"({ "objects": [ )" + player_objects() + R"(,
        { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [40, 1, 40] } ] },
        { "id": "Pool", "components": [ { "type": "ItemPool" } ] },
        { "id": "Audio", "components": [ { "type": "OneShotAudio" } ] },
        { "id": "First", "components": [ { "type": "Tally" } ] },
        { "id": "Second", "components": [ { "type": "Tally" } ] } )" +
           objects + " ] }";
}

std::string key(const std::string& id, const std::string& name, const std::string& position = "[0, 1, 0]") {
    return R"(, { "id": ")" + id + R"(", "tag": "Usable", "position": )" + position + R"(, "components": [
        { "type": "Collider", "size": [0.3, 0.3, 0.3] },
        { "type": "KeyPickup", "itemName": ")" +
           name + R"(", "pickupSound": "sound:pickup" } ] })";
}

class PickupTest : public InteractionTest {
protected:
    // What the framework's use action sends to the object it used.
    void pick_up(const std::string& path) {
        // Sent without a ray or a button, so a test can take an object wherever it lies, such as
        // the spare key at x = 4, without aiming at it.
        t->world.send_message_upwards(at(path), "PickUpItem", Arg{find("Player")});
    }
    const std::vector<std::string>& ring() const { return get<PlayerStatus>("Player").keys; }
    int tally(const std::string& path) const { return get<Tally>(path).count; }
};

TEST_F(PickupTest, AKeyGoesOnTheRingOnceAndSoundsWhereItLay) {
    play(pickup_level(key("Key", "hangar", "[2, 1, 3]") + key("Spare", "hangar", "[4, 1, 3]")));
    pick_up("Key");
    EXPECT_TRUE(exists("Key")) << "until the frame ends";
    t->step();
    EXPECT_FALSE(exists("Key"));
    EXPECT_THAT(ring(), ::testing::ElementsAre("hangar"));
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0].clip, "pickup");
    EXPECT_EQ(sounds()[0].source, "") << "a voice of its own, outliving the key";
    EXPECT_EQ(sounds()[0].position, Vec3(2, 1, 3));
    EXPECT_FLOAT_EQ(sounds()[0].volume, 0.75f);
    EXPECT_FLOAT_EQ(sounds()[0].spatial_blend, 1.0f);

    pick_up("Spare");
    t->step();
    EXPECT_THAT(ring(), ::testing::ElementsAre("hangar")) << "a name already on the ring is not added twice";
}

// The lists differ in length, one call and two, so tallies of 1 and 2 show that both ran in full
// and neither ran in the other's place. Five more frames then show that the first does not fire
// again.
TEST_F(PickupTest, ASimplePickupFiresBothListsOnceAndGoes) {
    play(pickup_level(R"(, { "id": "Medkit", "tag": "Usable", "components": [
        { "type": "Collider", "size": [0.3, 0.3, 0.3] },
        { "type": "SimplePickup", "pickupSound": "sound:pickup",
          "onDie_1": [ { "call": "@First/Tally", "method": "Count" } ],
          "onDie_2": [ { "call": "@Second/Tally", "method": "Count" }, { "call": "@Second/Tally", "method": "Count" } ] } ] })"));
    pick_up("Medkit");
    t->step();
    EXPECT_EQ(tally("First"), 1);
    EXPECT_EQ(tally("Second"), 2);
    EXPECT_FALSE(exists("Medkit"));
    EXPECT_EQ(sounds().size(), 1u);
    t->step(5);
    EXPECT_EQ(tally("First"), 1);
}

TEST_F(PickupTest, PickingUpFreesMarksToThePoolAndDropsArrowsAsPickUps) {
    const std::string arrow_parts = R"("components": [ { "type": "Body", "kinematic": true },
        { "type": "Collider", "size": [0.05, 0.05, 0.6], "trigger": true }, { "type": "StuckArrow" } ] })";
    const std::string mark = R"("components": [ { "type": "FadingDecal", "lifetime": 0 } ] })";
    // Mark2 and Arrow2 are inactive, and the arrows hang a level deeper, under Lid. The search
    // therefore has to cover inactive objects and go below the direct children, or those would be
    // destroyed along with the crate.
    play(pickup_level(R"(, { "id": "Crate", "tag": "Usable", "position": [0, 2, 0], "components": [
        { "type": "Collider", "size": [1, 1, 1] }, { "type": "SimplePickup" } ], "children": [
          { "id": "Mark1", "position": [0, 0, -0.5], )" +
                      mark + R"(,
          { "id": "Mark2", "active": false, )" +
                      mark + R"(,
          { "id": "Lid", "position": [0, 0.5, 0], "children": [
            { "id": "Arrow1", "position": [0.2, 0, 0], )" +
                      arrow_parts + R"(,
            { "id": "Arrow2", "position": [-0.2, 0, 0], "active": false, )" +
                      arrow_parts + R"( ] } ] })"));
    pick_up("Crate");
    t->step();
    EXPECT_FALSE(exists("Crate"));
    for (const char* mark_path : {"Pool/Mark1", "Pool/Mark2"}) {
        SCOPED_TRACE(mark_path);
        ASSERT_TRUE(exists(mark_path)) << "back in the pool";
        EXPECT_FALSE(shown(mark_path));
    }
    // Arrow2 began inactive; it is switched on so that the fall below runs for it too.
    at("Arrow2").set_active(true);
    for (const char* arrow : {"Arrow1", "Arrow2"}) {
        SCOPED_TRACE(arrow);
        ASSERT_TRUE(exists(arrow)) << "a root object now";
        EXPECT_TRUE(at(arrow).compare_tag("Usable"));
        EXPECT_TRUE(get<StuckArrow>(arrow).falling);
        EXPECT_FALSE(get<Body>(arrow).kinematic);
        EXPECT_FALSE(get<Collider>(arrow).trigger);
    }
    // The arrows start at y = 2 + 0.5 = 2.5. At ordinary gravity that fall takes about 0.7 s, so
    // two seconds leave time to come to rest; an arrow lying flat then has its centre near 0.025,
    // half its thickness.
    run(2.0);
    for (const char* arrow : {"Arrow1", "Arrow2"}) {
        SCOPED_TRACE(arrow);
        EXPECT_LT(at(arrow).transform().position().y, 0.3f) << "on the ground";
        EXPECT_GT(at(arrow).transform().position().y, -0.1f) << "not through it";
    }
}

TEST_F(PickupTest, ThePlayerWalksThroughAPickUpButNotThroughABox) {
    struct Case {
        const char* what;
        std::string object;
        bool blocks;
    };
    for (const Case& c : {
             Case{"a key", key("Thing", "hangar", "[0, 1, -18]"), false},
             Case{"a box", R"(, { "id": "Thing", "position": [0, 1, -18], "components": [
                 { "type": "Collider", "size": [0.3, 0.3, 0.3] } ] })",
                  true},
         }) {
        SCOPED_TRACE(c.what);
        play(pickup_level(c.object));
        PhysicsService& physics = *t->world.service<PhysicsService>();
        // The sweep carries the capsule from z = -20 to -16, past the object at -18. With a radius
        // of 0.4 its front starts at -19.6 and would meet the near face at -18.15 after 1.45
        // units, well within the 4 swept.
        const Capsule capsule{.center = at("Player").transform().position(), .radius = 0.4f, .height = 1.8f};
        const auto hit = physics.sweep_capsule(at("Player"), capsule, Vec3(0, 0, 4));
        EXPECT_EQ(hit.has_value() && hit->object == &at("Thing"), c.blocks);
    }
}

TEST_F(PickupTest, OnlyTheKeyNamedByALockedSlidingDoorLetsUseOpenIt) {
    struct Case {
        const char* key_name;
        bool opens;
    };
    for (const Case c : {Case{"hangar", true}, Case{"armoury", false}}) {
        SCOPED_TRACE(c.key_name);
        // The key lies at x = 3, off the eye's line to the gate, whose near face is at 2.5 - 0.1 =
        // 2.4. The door asks for "hangar", so the armoury key is picked up the same way and still
        // refused.
        play(pickup_level(key("Key", c.key_name, "[3, 1, 0]") + R"(,
            { "id": "Fx", "components": [ { "type": "SoundSource", "playOnStart": false } ] },
            { "id": "Locked", "active": false },
            { "id": "Eye", "position": [0, 1, 0], "components": [ { "type": "InteractionScript" } ] },
            { "id": "Gate", "tag": "DoorUp", "position": [0, 1, 2.5], "components": [
                { "type": "Collider", "size": [2, 2, 0.2] },
                { "type": "DoorUpScript", "isLocked": true, "doorName": "hangar", "myFx": "@Fx/SoundSource",
                  "lockedText": "@Locked", "doorBody": "@Gate" } ] })"));
        press_use();
        EXPECT_FALSE(get<DoorUpScript>("Gate").is_open()) << "no key yet";
        pick_up("Key");
        t->step();
        press_use();
        EXPECT_EQ(get<DoorUpScript>("Gate").is_open(), c.opens);
        // The first press was refused in both rows, so opening with the right key has to leave the
        // text hidden despite that refusal.
        EXPECT_EQ(shown("Locked"), !c.opens) << "a refused door shows why";
    }
}

TEST_F(PickupTest, WithoutAPlayerAKeyStaysWhereItIsAndReportsTheHole) {
    // substr(1) drops the comma key() starts with, as the key is the first object here. Without
    // the player's status the pick-up has no side effects: no sound, no removal, just one reported
    // reference.
    play(R"({ "objects": [ )" + key("Key", "hangar").substr(1) + " ] }");
    pick_up("Key");
    t->step();
    EXPECT_TRUE(exists("Key"));
    EXPECT_TRUE(sounds().empty());
    EXPECT_THAT(missing_lines(), ::testing::ElementsAre("missing Key/KeyPickup.playerStatus"));
}

} // namespace
} // namespace fieldops::testing
