#include "npc/ai_test_world.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace fieldops::testing {
namespace {

struct AiCombat : AiTest {
    // Makes the player the NPC's target, as the registry would on finding it.
    void target_player(const std::string& path = "Npc") {
        ai(path).target = &at("Player").transform();
        ai(path).targetEyeHeight = 0.5f;
    }
    void target_npc(const std::string& path, const std::string& other) {
        ai(path).target = &at(other).transform();
        ai(path).TargetAIComponent = &ai(other);
        ai(path).targetEyeHeight = ai(other).eyeHeight;
    }
    float yaw(const std::string& path = "Npc") const { return euler_angles(at(path).transform().rotation()).y; }
};

TEST_F(AiCombat, InTheLevelsFirstSecondTheAttackWaitsASecondBeforeItsPass) {
    load({npc("Npc", Vec3(0.0f), R"("huntPlayer": true, "alertSnds": ["sound:alert1"])")}, Vec3(0.0f, 0.0f, 40.0f));
    run(0.95f);
    EXPECT_EQ(count_played("alert1"), 0) << "the attack began at 0.1 s and waits until 1.1 s";
    run(0.25f);
    EXPECT_EQ(count_played("alert1"), 1);
    run(3.0f);
    EXPECT_EQ(count_played("alert1"), 1) << "one alert per attack";
}

TEST_F(AiCombat, ATargetNpcThatDiesEndsTheAttack) {
    load({npc("Npc", Vec3(0.0f), R"("factionNum": 2)"), npc("Enemy", Vec3(0.0f, 0.0f, 8.0f))});
    settle();
    target_npc("Npc", "Enemy");
    run(1.5f);
    EXPECT_GE(shots(), 1u) << "an enemy in front within shooting range is shot";

    ai("Enemy").set_enabled(false);
    run(1.5f);
    const std::size_t fired = shots();
    EXPECT_EQ(ai().TargetAIComponent, nullptr);
    EXPECT_FALSE(ai().targetVisible);
    run(2.0f);
    EXPECT_EQ(shots(), fired);
}

TEST_F(AiCombat, ATargetBeyondShootingRangeIsChasedThenShotFromWithinIt) {
    load({npc("Npc", Vec3(0.0f), R"("factionNum": 2)")}, Vec3(0.0f, 0.0f, 25.0f));
    settle();
    target_player();
    run(0.5f);
    EXPECT_EQ(shots(), 0u);
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_run);
    EXPECT_GT(where().z, 0.5f) << "runs at the player";

    while (shots() == 0 && now() < 10.0f) t.step();
    ASSERT_EQ(shots(), 1u);
    EXPECT_LE(glm::distance(where(), at("Player").transform().position()), 15.0f);
    const Vec3 stood = where();
    run(3.0f);
    EXPECT_LT(glm::distance(where(), stood), 0.2f) << "stands to fire";
    EXPECT_GE(shots(), 2u);
}

// A shot sequence: wind-up with the attack animation, the shot, then a pause before the next.
TEST_F(AiCombat, AShotWindsUpHoldsTheNpcAndKeepsItAttackingForTwoSeconds) {
    load({npc("Npc", Vec3(0.0f), R"("factionNum": 2, "delayShootTime": 0.5)")}, Vec3(0.0f, 0.0f, 10.0f));
    settle();
    target_player();
    while (anim_state() != ai_tuning::k_anim_attack && now() < 5.0f) t.step();
    const float wind_up = now();
    EXPECT_EQ(shots(), 0u);
    EXPECT_EQ(get<StateMachine>("Npc").current_state(), "Shoot");
    while (shots() == 0 && now() < 5.0f) t.step();
    EXPECT_NEAR(now() - wind_up, 0.5f, 0.03f);
    EXPECT_NEAR(ai().attackTime, now() + 2.0f, 0.03f);
}

// For two seconds after its shot the NPC counts as attacking: its watch neither walks it back to its post nor
// lets its run fall back, even once the attack has ended.
TEST_F(AiCombat, AShotHoldsTheRunForTwoSecondsAfterTheAttackEnds) {
    load({npc("Npc", Vec3(0.0f), R"("factionNum": 2, "delayShootTime": 0.1)")}, Vec3(0.0f, 0.0f, 10.0f));
    settle();
    target_player();
    while (shots() == 0 && now() < 5.0f) t.step();
    ASSERT_EQ(shots(), 1u);
    const float held_until = ai().attackTime;

    // Beyond shooting range: chased at a run; then gone, which ends the attack.
    at("Player").transform().set_position(Vec3(0.0f, 0.0f, 22.0f));
    while (anim_state() != ai_tuning::k_anim_run && now() < held_until) t.step();
    ASSERT_EQ(anim_state(), ai_tuning::k_anim_run);
    at("Player").set_active(false);
    run(0.7f);
    ASSERT_EQ(ai().target, nullptr) << "the attack is over";
    ASSERT_LT(now(), held_until - 0.1f);
    while (now() < held_until - 0.05f) {
        t.step();
        ASSERT_EQ(anim_state(), ai_tuning::k_anim_run) << now() << " s, held until " << held_until;
    }
    run(0.7f);
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_walk) << "then the watch walks it back to its post";
    EXPECT_EQ(ai().speedAmt, ai().walkSpeed);
}

TEST_F(AiCombat, ALostTargetIsSoughtForSixSecondsThenDropped) {
    const std::string wall = R"({ "id": "Wall", "position": [0, 1, 5], "components": [
        { "type": "Collider", "size": [6, 8, 0.2] } ] })";
    load({npc("Npc", Vec3(0.0f), R"("factionNum": 2)"), wall}, Vec3(0.0f, 0.0f, 3.0f));
    settle();
    target_player();
    run(0.5f);
    ASSERT_GT(ai().timeout, now()) << "seen";

    // Up on a ledge behind the wall: out of sight, and no path leads there.
    at("Player").transform().set_position(Vec3(0.0f, 3.0f, 12.0f));
    const float lost = now();
    run(5.4f);
    EXPECT_EQ(ai().speedAmt, 6.0f) << "still searching at a run " << now() - lost << " s after";
    run(1.2f);
    EXPECT_EQ(ai().speedAmt, 0.0f) << "given up";
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_idle);
    EXPECT_FALSE(ai().heardPlayer);
    run(3.0f);
    EXPECT_LT(ai().timeout, now()) << "the registry may name the player again, but unseen it starts no attack";
}

TEST_F(AiCombat, AnAttackCallsItsAlertBeforeAnyTaunt) {
    load({npc("Npc", Vec3(0.0f),
              R"("factionNum": 2, "alertSnds": ["sound:alert1"], "tauntSnds": ["sound:taunt1"], "tauntChance": 1,
                 "tauntDelay": 1, "shootRange": 1)")},
         Vec3(0.0f, 0.0f, 10.0f));
    settle();
    target_player();
    run(3.0f);
    const auto played = clips_played();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), "alert1");
    EXPECT_GE(count_played("taunt1"), 1);
    EXPECT_EQ(count_played("alert1"), 1);
}

// RotateTowards turns the NPC by spherical steps of rotationSpeed x frame time toward the point, for up to
// turnTimer seconds; a point straight along an axis ends the turn at once, and cancelRotate at the next frame.
TEST_F(AiCombat, RotateTowardsTurnsForItsTimeUnlessAlignedOrCancelled) {
    struct Case {
        const char* name;
        Vec3 point;
        bool cancel;
        bool turning_after_1s;
        float yaw_after_1s; // degrees
    };
    // One step of the turn toward 45 degrees, the first of which runs as the routine starts.
    const float first_step = euler_angles(glm::slerp(Quat(1, 0, 0, 0), euler(0.0f, 45.0f, 0.0f), 0.2f)).y;
    const Case cases[] = {
        {.name = "off the axes",
         .point = Vec3(5.0f, 0.0f, 5.0f),
         .cancel = false,
         .turning_after_1s = true,
         .yaw_after_1s = 45.0f},
        {.name = "due east",
         .point = Vec3(5.0f, 0.0f, 0.0f),
         .cancel = false,
         .turning_after_1s = false,
         .yaw_after_1s = 0.0f},
        {.name = "due south",
         .point = Vec3(0.0f, 0.0f, -5.0f),
         .cancel = false,
         .turning_after_1s = false,
         .yaw_after_1s = 0.0f},
        {.name = "cancelled",
         .point = Vec3(5.0f, 0.0f, 5.0f),
         .cancel = true,
         .turning_after_1s = false,
         .yaw_after_1s = first_step},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({npc("Npc", Vec3(0.0f))});
        settle();
        ai().stop_all_routines();
        ai().start_routine("RotateTowards", ai().RotateTowards(c.point, 10.0f, 2.0f, false));
        if (c.cancel) ai().cancelRotate = true;
        run(1.0f);
        EXPECT_EQ(ai().turning, c.turning_after_1s);
        EXPECT_FALSE(ai().cancelRotate);
        EXPECT_NEAR(yaw(), c.yaw_after_1s, 0.1f);
        run(1.1f);
        EXPECT_FALSE(ai().turning) << "no turn outlasts its timer";
    }
}

TEST_F(AiCombat, TheModelTurnsToItsMovingYawAtHalfATurnPerSecond) {
    const std::string route = R"({ "id": "W1", "position": [0, 0, 30] }, { "id": "Route", "components": [
        { "type": "WaypointRoute", "wayPoints": ["@W1"] } ] })";
    // The animated model is a child of its own.
    const std::string body = R"({ "id": "Npc", "components": [
        { "type": "NavAgent", "radius": 0.4 }, { "type": "NpcWeapon" }, { "type": "CharacterHealth" },
        { "type": "AI", "waypointRoute": "@Route/WaypointRoute", "objectWithAnims": "@Model", "movingYaw": 90 } ],
      "children": [ { "id": "Model", "components": [ { "type": "StateMachine", "controller": "anim:npc" } ] } ] })";
    load({route, body});
    run(0.2f); // spawned and walking
    ASSERT_GT(ai().stepInterval, 0.0f);
    const float before = ai().yawAmt;
    run(0.2f);
    EXPECT_NEAR(ai().yawAmt - before, 36.0f, 0.01f);
    run(1.0f);
    EXPECT_EQ(ai().yawAmt, 90.0f);
    EXPECT_NEAR(euler_angles(at("Npc/Model").transform().local_rotation()).y, 90.0f, 1e-3f);
}

} // namespace
} // namespace fieldops::testing
