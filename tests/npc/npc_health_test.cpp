/*
 * Checks whom a hurt NPC turns on, what its death switches off or removes, and how a kill reaches
 * the mission counter. The first three tests use the rig, where NPCs stand still, and cause the
 * damage directly or with a single shot. The last one uses a level with a walkable floor and lets
 * two NPCs find and fight each other, then reads the story from the trace. The counter is static
 * and outlives a level, so tests compare it with a value noted beforehand.
 */
#include "ai_test_world.hpp"
#include "npc_framework_rig.hpp"

#include "host/anim/state_machine.hpp"
#include "host/audio/sound_source.hpp"
#include "host/nav/nav_agent.hpp"
#include "missions/counted_missions.hpp"
#include "npc/npc_spawn_point.hpp"
#include "npc/npc_weapon.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;

using NpcHealthTest = NpcFrameworkRig;

// Never ends by itself, so if it is no longer running, something stopped it.
Routine idle_forever() {
    for (;;) co_await wait(1.0f);
}

TEST_F(NpcHealthTest, ABadlyHurtNpcTurnsOnThePlayerOrAnNpcOfAnotherFactionThatHitIt) {
    enum class By { Player, Enemy, Friend, Scene };
    const struct {
        const char* what;
        // Each hit takes 1 point, so 60 drops to 59 and the NPC reacts, while 65 drops to 64 and
        // it does not.
        float hit_points_before; // of 100
        By by;
        bool explosion;
        std::string victim_fields;
        const char* turned_on; // "none", "Player" or "Enemy"
    } cases[] = {
        {"the player", 60, By::Player, false, "", "Player"},
        {"the player, friendly fire ignored", 60, By::Player, false, R"(, "ignoreFriendlyFire": true)", "none"},
        {"the player, not yet badly hurt", 65, By::Player, false, "", "none"},
        {"the player, by an explosion", 60, By::Player, true, "", "none"},
        {"the player, turned once already", 60, By::Player, false, R"(, "damaged": true)", "none"},
        {"the player, while hunting", 60, By::Player, false, R"(, "huntPlayer": true)", "none"},
        {"an NPC of another faction", 60, By::Enemy, false, "", "Enemy"},
        {"an NPC of another faction, friendly fire ignored", 60, By::Enemy, false, R"(, "ignoreFriendlyFire": true)",
         "Enemy"},
        {"an NPC of the same faction", 60, By::Friend, false, "", "none"},
        {"the scene", 60, By::Scene, false, "", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The Enemy's eye height of 0.7 differs from the 0.5 used for the player (a quarter of the
        // 2 m capsule), so the height check also tells which attacker was taken as the target.
        load(npc("Victim", 1, 0, 0, c.victim_fields) + npc("Enemy", 2, 5, 0, R"(, "eyeHeight": 0.7)") +
             npc("Friend", 1, -5, 0));
        AI& victim = ai("Victim");
        // One row starts with the flag already set, so "none" has to mean unchanged, not false.
        const bool was_damaged = victim.damaged;
        get<CharacterHealth>("Victim").hitPoints = c.hit_points_before;
        // Lets the clock move on from the level's start, so that attackedTime can match now() only
        // if this hit wrote it.
        t.step(5);
        SceneObject* attacker = c.by == By::Player   ? &at("Player")
                                : c.by == By::Enemy  ? &at("Enemy")
                                : c.by == By::Friend ? &at("Friend")
                                                     : nullptr;
        // A null attacker stands for damage by the scene. The checks follow without a step, so a
        // target found here comes from the hit and not from the NPC's own search.
        get<CharacterHealth>("Victim").apply_damage({1.0f, attacker, c.explosion});

        EXPECT_FLOAT_EQ(victim.attackedTime, now()) << "every hit";
        const std::string turned_on = c.turned_on;
        if (turned_on == "none") {
            EXPECT_EQ(victim.target, nullptr);
            EXPECT_FALSE(victim.playerAttacked);
            EXPECT_EQ(victim.damaged, was_damaged);
        } else {
            EXPECT_EQ(victim.target, &at(turned_on).transform());
            EXPECT_TRUE(victim.damaged);
            const bool by_player = turned_on == "Player";
            EXPECT_EQ(victim.playerAttacked, by_player);
            EXPECT_EQ(victim.TargetAIComponent, by_player ? nullptr : &ai("Enemy"));
            EXPECT_FLOAT_EQ(victim.targetEyeHeight, by_player ? k_capsule_height / 4.0f : 0.7f);
        }
    }
}

TEST_F(NpcHealthTest, AnNpcShotByAnotherTurnsOnItsShooter) {
    load(npc("Victim", 1, 0, 10) + npc("Shooter", 2, 0, 0));
    // Already below the 60 points at which the table above gets a reaction, so one hit is enough
    // whatever it takes off.
    get<CharacterHealth>("Victim").hitPoints = 50.0f;
    // The shooter has not searched for a target, so its aim point is written by hand: 0.9 m up,
    // the middle of the victim's 1.8 m capsule.
    ai("Shooter").lastVisibleTargetPosition = Vec3{0.0f, 0.9f, 10.0f};
    get<NpcWeapon>("Shooter").FireShot();
    EXPECT_THAT(events("hit"), ElementsAre("hit Victim 10.000"));
    EXPECT_EQ(ai("Victim").TargetAIComponent, &ai("Shooter"));
}

TEST_F(NpcHealthTest, DeathSilencesStillsAndRemovesTheNpcAndAKillMissionCountsIt) {
    // The spawner has a count of 0 and makes no NPCs, so its list holds only the victim that the
    // test adds below.
    load(R"(, { "id": "Mission", "components": [ { "type": "EnemyKillMission" } ] },
              { "id": "Spawner", "position": [0, -100, 0], "components": [ { "type": "NpcSpawnPoint", "count": 0 } ] })" +
         npc("Victim", 1, 0, 0, "", "",
             R"(, "hitPoints": 30, "deathTag": "Untagged",
                  "onDeath": [ { "call": "@Mission/EnemyKillMission", "method": "CountingKills" } ])") +
         npc("Other", 2, 5, 0));
    AI& victim = ai("Victim");
    // The checks after the death follow these pointers, so the test stops here if the NPC's set-up
    // did not fill them.
    ASSERT_EQ(victim.AnimatorComponent, &get<StateMachine>("Victim")) << "its own set-up";
    ASSERT_NE(victim.vocalFx, nullptr);
    ASSERT_EQ(victim.agent, &get<NavAgent>("Victim"));
    // As its spawner would have left it.
    NpcSpawnPoint& spawner = get<NpcSpawnPoint>("Spawner");
    victim.spawned = true;
    victim.npcSpawnPoint = &spawner;
    spawner.spawnedNpcs.push_back(&victim);
    // A looping clip can't run out by itself, so silence afterwards must come from the death.
    victim.vocalFx->loop = true;
    victim.vocalFx->set_clip(SoundRef{"taunt1"});
    victim.vocalFx->play();
    ASSERT_TRUE(victim.vocalFx->is_playing());
    const RoutineHandle routine = victim.start_routine("Probe", idle_forever());
    CharacterHealth& health = get<CharacterHealth>("Victim");
    const std::int32_t kills_before = EnemyKillMission::counter;

    // Far more than the 30 hit points, so one blow kills. The checks up to the next step run in
    // the same frame, which means the whole shutdown has to happen inside this call; only the tag
    // is given a frame to change.
    health.ApplyDamage(1000.0f);

    EXPECT_FALSE(victim.enabled());
    EXPECT_FALSE(victim.AnimatorComponent->enabled());
    EXPECT_FALSE(victim.vocalFx->is_playing());
    EXPECT_TRUE(victim.agent->stopped());
    EXPECT_FALSE(t.world.scheduler().running(routine));
    EXPECT_THAT(registry().Npcs, ElementsAre(&ai("Other")));
    EXPECT_TRUE(spawner.spawnedNpcs.empty());
    // The counter runs downward: a kill takes one off.
    EXPECT_EQ(EnemyKillMission::counter, kills_before - 1);
    EXPECT_THAT(events("death"), ElementsAre("death Victim"));
    t.step();
    EXPECT_FALSE(at("Victim").compare_tag("Enemy")) << "the body no longer counts as an open enemy";
}

// Two NPCs of hostile factions on a walkable floor, 10 m apart and facing each other, with 30 hit points and
// guns of 10: they find each other through the roll, shoot, and the first to fall is counted and done.
using NpcFightTest = AiTest;

// Three hits of 10 bring a fighter from 30 to 0. Which of the two wins is left open: the test
// reads the loser's name from the trace and derives the winner from it.
TEST_F(NpcFightTest, HostileNpcsFightUntilOneDiesAndTheKillIsCounted) {
    // The fixture's NPC with a health of its own that the mission counts.
    const auto fighter = [](const std::string& id, int faction, float z) {
        return R"({ "id": ")" + id + R"(", "position": [0, 0, )" + std::to_string(z) + R"(], "components": [
            { "type": "NavAgent", "radius": 0.4 }, { "type": "Body", "kinematic": true },
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0] },
            { "type": "StateMachine", "controller": "anim:npc" },
            { "type": "NpcWeapon", "damage": 10, "spread": 0 },
            { "type": "CharacterHealth", "hitPoints": 30,
              "onDeath": [ { "call": "@Mission/EnemyKillMission", "method": "CountingKills" } ] },
            { "type": "AI", "factionNum": )" +
               std::to_string(faction) + " } ] }";
    };
    load({R"({ "id": "Mission", "components": [ { "type": "EnemyKillMission" } ] })", fighter("Blue", 1, 0),
          fighter("Red", 2, 10)},
         Vec3(0.0f, 0.0f, -400.0f)); // the player out of reach even of a freshly hurt NPC's range
    at("Red").transform().set_rotation(euler(0.0f, 180.0f, 0.0f));
    const std::int32_t kills_before = EnemyKillMission::counter;
    // The run does not stop at the first death, so any shots fired at the body afterwards would
    // show up in the trace.
    run(20.0f);

    // Only shots, hits and deaths are kept, in their order. With other events dropped, a hit can
    // be compared with the entry directly before it.
    std::vector<std::string> fight;
    for (const std::string& e : t.events())
        if (e.starts_with("shot ") || e.starts_with("hit ") || e.starts_with("death ")) fight.push_back(e);
    const auto deaths =
        std::count_if(fight.begin(), fight.end(), [](const std::string& e) { return e.starts_with("death "); });
    // Has to stop the test on failure: with no death the search below would return the end of the
    // list, which is then dereferenced.
    ASSERT_EQ(deaths, 1) << ::testing::PrintToString(fight);
    const auto death =
        std::find_if(fight.begin(), fight.end(), [](const std::string& e) { return e.starts_with("death "); });
    const std::string loser = death->substr(std::string("death ").size());
    const std::string winner = loser == "Blue" ? "Red" : "Blue";
    // Every hit follows a shot of the other.
    for (std::size_t i = 0; i < fight.size(); ++i)
        if (fight[i].starts_with("hit ")) {
            // Guards the i - 1 below, which would wrap around for an unsigned zero.
            ASSERT_GT(i, 0u);
            // The name starts after the four characters of "hit " and runs to the next space. In
            // "hit Blue 10.000" that space is at index 8, so 8 - 4 = 4 characters are taken.
            const std::string victim = fight[i].substr(4, fight[i].find(' ', 4) - 4);
            EXPECT_EQ(fight[i - 1], "shot " + std::string(victim == "Blue" ? "Red" : "Blue"));
        }
    EXPECT_EQ(death + 1, fight.end()) << "the winner stops shooting the body: " << ::testing::PrintToString(fight);
    EXPECT_EQ(death + 1, fight.end()) << "the winner stops shooting the body: " << ::testing::PrintToString(fight);
    EXPECT_EQ(EnemyKillMission::counter, kills_before - 1);
    EXPECT_FALSE(ai(loser).enabled());
    // The loser has left the roll, so the winner can't find it again in a later search.
    EXPECT_THAT(get<FactionRegistry>("NPC Manager").Npcs, ElementsAre(&ai(winner)));
    EXPECT_EQ(ai(winner).TargetAIComponent, nullptr) << "a dead target ends the attack";
}

} // namespace
} // namespace fieldops::testing
