/*
 * Loads small JSON scenes and plays them frame by frame to check how the player's status reacts to
 * damage, restart, the aim button, the use button and keys. A test loads the rig, sets fields on
 * the switched-off InputState, steps the world and then reads the status or the probes that
 * counted its calls. Loading already runs one frame, so start-up work is done before the first
 * check. Where a loop loads a scene per case, the probes' counts start again from zero with that
 * scene.
 */
#include "weapons_rig.hpp"

#include "host/framework/player_motor.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using StatusTest = WeaponsRig;

// The fade must hear of a start, a death and a restart once each. The player has 100 hit points:
// 60 leaves 40, a second hit of 40 leaves exactly 0 and kills, and damage after that must not
// report a second death.
TEST_F(StatusTest, DrivesTheLevelFadeAtStartDeathAndRestart) {
    load();
    EXPECT_EQ(fade().started, 1) << "found on its inactive overlay before the first frame";
    t.step(10);
    EXPECT_EQ(fade().started, 1);
    EXPECT_EQ(fade().died, 0);

    status().ApplyDamage(60.0f);
    EXPECT_EQ(fade().died, 0);
    EXPECT_FLOAT_EQ(status().hitPoints, 40.0f);
    status().ApplyDamage(40.0f);
    EXPECT_TRUE(status().dead) << "exactly zero kills";
    status().ApplyDamage(40.0f);
    // The same damage sent by name takes the route other objects use, and a dead player must
    // ignore it there too.
    t.world.send_message(at("Player"), "ApplyDamage", Arg{10.0f});
    EXPECT_EQ(fade().died, 1) << "one death";

    t.world.send_message(at("Player"), "RestartMap");
    EXPECT_EQ(fade().restarted, 1);
    EXPECT_EQ(fade().started, 1);
}

// The scene has neither a fade nor a weapon root, so each call that would reach one of them, at
// start, death, restart and aiming, has to cope with finding nothing.
TEST_F(StatusTest, ALevelWithoutAFadeStillPlays) {
    const LoadResult r = t.load_text(R"({ "objects": [ { "id": "Player", "components": [
        { "type": "InputState", "enabled": false }, { "type": "PlayerStatus" } ] } ] })");
    ASSERT_TRUE(r.problems.empty());
    t.step();
    status().ApplyDamage(500.0f);
    status().RestartMap();
    input().zoomHold = true;
    input().usePress = true;
    t.step();
    EXPECT_TRUE(status().dead);
    EXPECT_FALSE(status().zoomed) << "no weapon root, nothing to aim";
}

// Every player of a level drives its one fade, whatever its tag and however many looked for it first, a copy
// made later too.
TEST_F(StatusTest, EveryPlayerOfALevelDrivesItsFade) {
    // Each player's text ends in a comma, so another object has to follow it; the overlay comes
    // last and closes the list.
    auto player = [](const char* id, const char* tag) {
        return R"({ "id": ")" + std::string(id) + R"(", "tag": ")" + tag +
               R"(", "components": [ { "type": "InputState", "enabled": false }, { "type": "PlayerStatus" } ] },)";
    };
    const LoadResult r =
        t.load_text(R"({ "objects": [ )" + player("P1", "Player") + player("P2", "Player") + player("P3", "Untagged") +
                    R"( { "id": "Overlay", "active": false, "components": [ { "type": "FadeProbe" } ] } ] })");
    ASSERT_TRUE(r.problems.empty());
    t.step();
    EXPECT_EQ(fade().started, 3);
    // The copy is taken while P2 is still alive, so it begins as a living player. Its own start
    // runs in the next step and raises the count from 3 to 4.
    SceneObject& copy = t.world.instantiate(at("P2"));
    t.step();
    EXPECT_EQ(fade().started, 4);
    for (const char* id : {"P2", "P3"}) get<PlayerStatus>(id).ApplyDamage(500.0f);
    // P2, P3 and the copy die while P1 is left alive, which is why three deaths are expected from
    // four players.
    copy.get_component<PlayerStatus>()->ApplyDamage(500.0f);
    EXPECT_EQ(fade().died, 3);
}

// Aiming is the button's: whether the weapon can aim yet is for the reader to check, so drawing, a swing and
// a throw leave it on.
TEST_F(StatusTest, ZoomsWhileHeldWithAWeaponInTheHands) {
    load();
    input().zoomHold = true;
    // Only the second frame since loading, far short of the 0.4 s (20 frames) the pistol needs to
    // be ready.
    t.step();
    EXPECT_TRUE(status().zoomed) << "while the pistol is still being drawn";
    until_ready();
    press(&InputState::meleePress);
    ASSERT_GT(pistol().meleeSwingDelay, 0.0f);
    EXPECT_TRUE(status().zoomed) << "through a swing";
    // 30 frames of 0.02 s cover the 0.6 s swing. The throw that follows needs the weapon free
    // again.
    t.step(30);
    press(&InputState::grenadeHold);
    ASSERT_TRUE(inventory().offhandThrowActive);
    EXPECT_TRUE(status().zoomed) << "through a throw";
    // 51 frames are 1.02 s, just past the 1 s throw, so that the switch is accepted.
    t.step(51);
    press(&InputState::selectNextPress);
    ASSERT_EQ(inventory().currentWeaponComponent, &rifle());
    EXPECT_TRUE(status().zoomed) << "through a switch";

    input().zoomHold = false;
    t.step();
    EXPECT_FALSE(status().zoomed);
    // The button is held again before the fatal damage, so that death alone can account for the
    // zoom staying off.
    input().zoomHold = true;
    status().ApplyDamage(200.0f);
    t.step();
    EXPECT_FALSE(status().zoomed) << "the dead do not aim";
}

// The use action looks along the aim from eye height. The item's box is 0.5 m deep, so its near
// face is at 1.75 m in the case that works and at 3.25 m in the one out of reach. The wall's near
// face, at 0.9 m, comes before the item.
TEST_F(StatusTest, UseSendsPickUpItemToAUsableObjectInReach) {
    // A pick-up 2 m ahead whose collider is on a child; the receiver sits on the tagged parent.
    auto item = [](float z, const char* tag) {
        // The text starts with a comma because load() appends it after the player in the object
        // list.
        return R"(, { "id": "Item", "tag": ")" + std::string(tag) + R"(", "position": [0, 1.6, )" + std::to_string(z) +
               R"(], "components": [ { "type": "UseProbe" } ],
                 "children": [ { "id": "Mesh", "components": [ { "type": "Collider", "size": [0.5, 0.5, 0.5] } ] } ] })";
    };
    const struct {
        const char* what;
        std::string more;
        std::size_t received;
    } cases[] = {
        {"usable parent in reach", item(2.0f, "Usable"), 1},
        {"out of reach", item(3.5f, "Usable"), 0},
        {"not usable", item(2.0f, "Untagged"), 0},
        {"behind a wall",
         R"(, { "id": "Wall", "position": [0, 1.6, 1], "components": [ { "type": "Collider", "size": [4, 4, 0.2] } ] })" +
             item(2.0f, "Usable"),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.more);
        press(&InputState::usePress);
        t.step(5); // a press is one frame: holding on does not send again
        const std::vector<SceneObject*>& users = get<UseProbe>("Item").users;
        ASSERT_EQ(users.size(), c.received);
        for (SceneObject* user : users) EXPECT_EQ(user, &at("Player"));
    }
}

// Two separate presses must give two commands, or two pick-ups when the character takes no
// commands, and never a mix. The collider is on a child at eye height while both probes sit on the
// parent, so the receiver has to be looked for above the part that was hit.
TEST_F(StatusTest, EachNewUsePressOnACommandableCharacterCommandsItOnceInsteadOfPickingUp) {
    // The character is also a usable item: only one that takes no commands now is picked up.
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "takes commands" : "takes none now");
        load(R"(, { "id": "Npc", "tag": "Usable", "position": [0, 0, 2], "components": [
                      { "type": "UseProbe" }, { "type": "CommandProbe", "takesCommands": )" +
             std::string(takes ? "true" : "false") + R"( } ],
                    "children": [ { "id": "Body", "position": [0, 1.6, 0],
                        "components": [ { "type": "Collider", "size": [0.6, 1.8, 0.6] } ] } ] })");
        press(&InputState::usePress);
        // The press flag is already cleared here; only the hold flag stays on, and it must not
        // count as a new press.
        input().useHold = true;
        t.step(5); // held on: no new press
        input().useHold = false;
        t.step();
        press(&InputState::usePress);
        EXPECT_EQ(get<CommandProbe>("Npc").commands, takes ? 2 : 0);
        EXPECT_EQ(get<UseProbe>("Npc").users.size(), takes ? 0u : 2u);
    }
}

TEST_F(StatusTest, InThirdPersonTheUseActionStartsAtThePlayersEyesNotAtTheCamera) {
    for (const bool third : {false, true}) {
        SCOPED_TRACE(third ? "third person" : "first person");
        // The aim sits 6 m behind the player, where a third-person camera is; a pick-up 2 m ahead at eye height.
        load(R"(, { "id": "Camera", "components": [ { "type": "CameraProbe", "thirdPerson": )" +
             std::string(third ? "true" : "false") + R"( } ] },
                  { "id": "Item", "tag": "Usable", "position": [0, 0.9, 2], "components": [
                      { "type": "UseProbe" }, { "type": "Collider", "size": [0.5, 0.5, 0.5] } ] })");
        // Added only for its eye height and switched off, so it does not move the player. The item
        // lies at the same 0.9 m, straight ahead of the eyes.
        t.world.add_component<PlayerMotor>(at("Player")).set_enabled(false); // its eye height, 0.9
        // From 6 m behind, the item's near face is 7.75 m away and out of reach in first person.
        // Measured from the player's eyes in third person it is 1.75 m away.
        at("Player/WeaponRoot").transform().set_local_position({0, 0.9f, -6});
        press(&InputState::usePress);
        t.step(2);
        EXPECT_EQ(get<UseProbe>("Item").users.size(), third ? 1u : 0u);
    }
}

// A key given twice, once by message and once directly, is kept once, and the ring keeps the order
// in which keys were first given.
TEST_F(StatusTest, KeysGoOnTheRingOnce) {
    load();
    t.world.send_message(at("Player"), "GiveKey", Arg{std::string("Red")});
    status().GiveKey("Red");
    status().GiveKey("Blue");
    EXPECT_THAT(status().keys, ::testing::ElementsAre("Red", "Blue"));
    EXPECT_TRUE(status().HasKey("Red"));
    EXPECT_FALSE(status().HasKey("Green"));
}

} // namespace
} // namespace fieldops::testing
