/*
 * Plays the rig's pistol and rifle against box targets and reads back hit points, timers, sounds
 * and traced events. Tests set the input fields, step frames of 0.02 s and compare with game time,
 * so limits that fall between two frames are checked with a small margin. The pistol is still
 * being drawn after loading, and a test that needs a shot or a swing first waits for it to be
 * ready. A weapon that has not fired yet has a shot time of -10, which the tests use to prove that
 * no shot was made.
 */
#include "weapons_rig.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using WeaponsTest = WeaponsRig;

TEST_F(WeaponsTest, SwitchingShowsOnlyTheWeaponInTheHandsAndWaitsForItToBeReady) {
    // 1000 hit points keep the target alive through the rifle's 100 damage, so its loss can be
    // read exactly.
    load(target("Target", 10.0f, 1000.0f));
    EXPECT_EQ(inventory().currentWeaponComponent, &pistol());
    EXPECT_TRUE(at("Player/WeaponRoot/Pistol").active_self());
    EXPECT_FALSE(at("Player/WeaponRoot/Rifle").active_self());
    until_ready();

    press(&InputState::selectNextPress);
    EXPECT_EQ(inventory().currentWeaponComponent, &rifle());
    EXPECT_FALSE(at("Player/WeaponRoot/Pistol").active_self());
    EXPECT_TRUE(at("Player/WeaponRoot/Rifle").active_self());
    const float switched = inventory().switchTime;
    EXPECT_FLOAT_EQ(switched, now());

    // Holding fire does nothing until the rifle's 0.8 s have passed, then it fires at once.
    input().fireHold = true;
    // Stops one frame short of the 0.8 s: the last pass begins at 0.76 s and steps to 0.78 s. The
    // 1 ms margin keeps float rounding from letting in the 0.80 s frame, where the rifle may fire.
    while (now() + k_dt < switched + 0.8f - 0.001f) {
        t.step();
        ASSERT_EQ(get<CharacterHealth>("Target").hitPoints, 1000.0f) << "fired " << now() - switched << " s in";
    }
    // These frames fall at 0.80 and 0.82 s. With 1 s between rifle shots only one can be fired, so
    // the target goes from 1000 to 900.
    t.step(2);
    EXPECT_EQ(get<CharacterHealth>("Target").hitPoints, 900.0f);
    input().fireHold = false;

    // Past the last weapon the selection wraps round; an index out of range changes nothing.
    press(&InputState::selectNextPress);
    EXPECT_EQ(inventory().currentWeaponComponent, &pistol());
    // With two weapons the valid indices are 0 and 1, so 2 and -1 are the nearest ones outside on
    // either side.
    inventory().SelectWeapon(2);
    inventory().SelectWeapon(-1);
    EXPECT_EQ(inventory().currentWeaponComponent, &pistol());
    EXPECT_TRUE(at("Player/WeaponRoot/Pistol").active_self());
}

TEST_F(WeaponsTest, HeldFireShootsOncePerIntervalAndARecordsTheRelease) {
    load(target("Target", 10.0f, 1000.0f));
    until_ready();
    std::vector<float> shots;
    input().fireHold = true;
    const float from = now();
    while (now() < from + 1.0f - 0.001f) {
        // A shot is recognised by its start time changing during the step, which needs no count
        // kept by the weapon.
        const float before = pistol().shootStartTime;
        t.step();
        if (pistol().shootStartTime != before) shots.push_back(pistol().shootStartTime);
    }
    // 0.25 s apart: at 0, 0.26, 0.52, 0.78 on 0.02 s frames (a shot waits for the first frame past the interval).
    ASSERT_THAT(shots, ::testing::SizeIs(::testing::AllOf(::testing::Ge(4u), ::testing::Le(5u))));
    // Times are floats, so the gap may fall short of 0.25 s by a rounding error but not by a
    // frame.
    for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_GE(shots[i] - shots[i - 1], 0.25f - 1e-4f);
    // Each shot must have cost exactly 25: four shots leave 900.
    EXPECT_FLOAT_EQ(get<CharacterHealth>("Target").hitPoints, 1000.0f - 25.0f * static_cast<float>(shots.size()));
    // Every shot sounds at the weapon, silent or not: silentShots is what NPCs read.
    EXPECT_EQ(audio.records().size(), shots.size());
    EXPECT_EQ(audio.records().front().clip, "beep");
    EXPECT_NEAR(audio.records().front().position.y, k_eye, 1e-4f);
    EXPECT_TRUE(pistol().silentShots);

    // While fire is held the release time stays at its older value; it is set in the first frame
    // that finds the button up.
    EXPECT_LT(pistol().releaseTimer, from);
    input().fireHold = false;
    t.step();
    EXPECT_FLOAT_EQ(pistol().releaseTimer, now());
}

// Each case loads its own scene and fires one shot of 25 damage. The target box is 1 m deep, so at
// 52 m its near face is at 51.5 m, past the pistol's 50 m. In the last case the collider is on the
// head and the health on its parent, which must lose the hit points.
TEST_F(WeaponsTest, AShotHurtsTheNearestCharacterInRangeOnly) {
    // The pistol reaches 50 m.
    const struct {
        const char* what;
        std::string more;
        std::vector<std::pair<const char*, float>> hit_points_after; // object, its hit points after one shot
    } cases[] = {
        {"in range", target("Target", 10.0f), {{"Target", 75.0f}}},
        {"beyond range", target("Target", 52.0f), {{"Target", 100.0f}}},
        {"the nearer of two", target("Near", 10.0f) + target("Far", 20.0f), {{"Near", 75.0f}, {"Far", 100.0f}}},
        {"behind a wall",
         R"(, { "id": "Wall", "position": [0, 1.6, 5], "components": [ { "type": "Collider", "size": [4, 4, 0.2] } ] })" +
             target("Target", 10.0f),
         {{"Target", 100.0f}}},
        {"health on the parent of the hit part",
         R"(, { "id": "Npc", "position": [0, 0, 10], "components": [ { "type": "CharacterHealth" } ],
               "children": [ { "id": "Head", "position": [0, 1.6, 0], "components": [ { "type": "Collider", "size": [0.4, 0.4, 0.4] } ] } ] })",
         {{"Npc", 75.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.more);
        // Firing before the pistol is ready would do nothing, and the cases that expect an unhurt
        // target would pass for the wrong reason.
        until_ready();
        press(&InputState::fireHold);
        for (const auto& [path, hp] : c.hit_points_after)
            EXPECT_FLOAT_EQ(get<CharacterHealth>(path).hitPoints, hp) << path;
        EXPECT_FLOAT_EQ(pistol().shootStartTime, now()) << "a miss is still a shot";
    }
}

// With 30 hit points the target survives the first 25 and dies from the second. The second hit is
// still traced as 25.000, although only 5 hit points were left.
TEST_F(WeaponsTest, EachShotIsTracedBeforeTheHitsAndTheDeathItCauses) {
    load(target("Target", 10.0f, 30.0f));
    until_ready();
    press(&InputState::fireHold);
    // 20 frames are 0.4 s, longer than the 0.25 s between shots, so the second press fires at
    // once.
    t.step(20);
    press(&InputState::fireHold);
    std::vector<std::string> fights;
    for (const std::string& e : t.events())
        if (e.starts_with("shot ") || e.starts_with("hit ") || e.starts_with("death ")) fights.push_back(e);
    EXPECT_THAT(fights, ::testing::ElementsAre("shot Player/WeaponRoot/Pistol", "hit Target 25.000",
                                               "shot Player/WeaponRoot/Pistol", "hit Target 25.000", "death Target"));
}

// A swing and a throw each make the weapon not ready, which blocks firing and switching until they
// end. The target's near face is at 0.7 m, well within the melee reach.
TEST_F(WeaponsTest, AMeleeSwingAndAGrenadeThrowHoldTheWeapon) {
    load(target("Close", 1.2f));
    until_ready();

    press(&InputState::meleePress);
    EXPECT_FLOAT_EQ(get<CharacterHealth>("Close").hitPoints, 50.0f); // the pistol's melee damage, within 1.5 m
    EXPECT_GT(pistol().meleeSwingDelay, 0.0f);
    EXPECT_FALSE(inventory().weapon_ready());
    input().fireHold = true;
    input().selectNextPress = true;
    t.step();
    EXPECT_EQ(pistol().shootStartTime, -10.0f) << "no shot during the swing";
    EXPECT_EQ(inventory().currentWeaponComponent, &pistol()) << "no switch during the swing";
    input().fireHold = false;
    input().selectNextPress = false;
    t.step(30); // the swing lasts 0.6 s
    EXPECT_EQ(pistol().meleeSwingDelay, 0.0f);
    EXPECT_TRUE(inventory().weapon_ready());

    press(&InputState::grenadeHold);
    EXPECT_TRUE(inventory().offhandThrowActive);
    EXPECT_FALSE(inventory().weapon_ready());
    // 49 frames after the throw began is 0.98 s and two more make 1.02 s, so the two checks stand
    // on either side of its 1 s end.
    t.step(49);
    EXPECT_TRUE(inventory().offhandThrowActive);
    t.step(2); // the throw lasts 1 s
    EXPECT_FALSE(inventory().offhandThrowActive);
}

TEST_F(WeaponsTest, NeitherADeadPlayerNorAFrozenGameShoots) {
    for (const bool dead : {true, false}) {
        SCOPED_TRACE(dead ? "dead" : "frozen under a menu");
        load(target("Target", 10.0f));
        // Waiting first rules out an undrawn pistol as the reason for no shot; only death or the
        // stopped clock is left.
        until_ready();
        if (dead) status().ApplyDamage(200.0f);
        else t.world.set_time_scale(0.0f);
        press(&InputState::fireHold);
        // The scale is set back only after the press, whose frame has to run with game time
        // stopped.
        t.world.set_time_scale(1.0f);
        EXPECT_EQ(get<CharacterHealth>("Target").hitPoints, 100.0f);
        EXPECT_EQ(pistol().shootStartTime, -10.0f);
    }
}

} // namespace
} // namespace fieldops::testing
