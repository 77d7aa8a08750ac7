/*
 * Loads small JSON scenes, steps the world's clock and checks AI through its public fields, its
 * position, its animation and the logged lines. Spawning comes first in an NPC's life: spawnTime
 * reads 0 until a 0.1 s wait is over, so tests of later behaviour call settle() or run past that
 * wait before they look. Tests then set fields or call methods on the component directly. The last
 * fixture repeats patrolling and the missing-mesh message on a built mesh.
 */
#include "host/nav/recast_navigation.hpp"
#include "npc/ai_test_world.hpp"
#include "npc/faction_registry.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fieldops::testing {
namespace {

using AiAgent = AiTest;

// Compared as a whole line, colour tags included, so a change to the message has to be made here
// too.
constexpr const char* k_no_navmesh =
    "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer to navmesh.";

TEST_F(AiAgent, SpawnsOntoTheMeshAfterATenthOfASecondAndStandsWatchAtItsPost) {
    load({npc("Npc", Vec3(1.0f, 0.0f, 2.0f))});
    const float activated = now() - static_cast<float>(k_dt); // the scene started as load's frame began
    run(0.06f);
    EXPECT_EQ(ai().spawnTime, 0.0f) << "still waiting out its 0.1 s";
    run(0.02f);
    // spawnTime holds the game time of the spawn, counted from activation and not from the end of
    // load, which is why the two runs add up to only 0.08 s.
    EXPECT_NEAR(ai().spawnTime, activated + 0.1f, 1e-4f);

    run(3.0f);
    EXPECT_EQ(ai().startPosition, Vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(where(), Vec3(1.0f, 0.0f, 2.0f)) << "at its post it never moves";
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_idle);
    EXPECT_TRUE(t.runtime_lines().empty());
}

TEST_F(AiAgent, OffTheMeshItSaysSoOnceAfterOneMoreFrameAndStaysRegisteredAndIdle) {
    // A footstep sound is given so that its silence below comes from the missing mesh and not from
    // a missing clip.
    load({npc("Npc", Vec3(80.0f, 0.0f, 0.0f), R"("footSteps": ["sound:step1"])")});
    run(0.08f); // 0.1 s since the scene started
    EXPECT_TRUE(log_lines_with("Navmesh").empty()) << "the second look comes one frame later";
    t.step();
    EXPECT_THAT(log_lines_with("Navmesh"), ::testing::ElementsAre(k_no_navmesh));

    run(3.0f);
    EXPECT_EQ(log_lines_with("Navmesh").size(), 1u);
    EXPECT_EQ(ai().spawnTime, 0.0f);
    EXPECT_EQ(count_played("step1"), 0) << "no footstep routine without a mesh";
    EXPECT_EQ(where(), Vec3(80.0f, 0.0f, 0.0f));
    EXPECT_THAT(get<FactionRegistry>("NPC Manager").Npcs, ::testing::ElementsAre(&ai()));
}

TEST_F(AiAgent, TheSpawnChanceKeepsOrRemovesTheNpcBeforeItsFirstFrame) {
    // Chances of 1 and 0 are the two ends of the range, so the outcome does not hang on a random
    // draw.
    load({npc("Kept", Vec3(0.0f), R"("randomSpawnChance": 1)"),
          npc("Removed", Vec3(3.0f, 0.0f, 0.0f), R"("randomSpawnChance": 0)")});
    t.step();
    EXPECT_NE(t.world.find("Kept"), nullptr);
    EXPECT_EQ(t.world.find("Removed"), nullptr);
}

// firstWaypoint is 1-based; a missing entry, or standWatch, keeps the NPC at the post where it was placed.
TEST_F(AiAgent, TheFirstWaypointPicksTheRouteEntryOrLeavesTheNpcWatchingWhereItStands) {
    struct Case {
        const char* fields;
        std::optional<Vec3> waypoint; // where it heads; none: it stays at its placed post
    };
    // The route has two entries, so 1 and 2 pick W1 and W2, 3 runs past the end and 0 falls before
    // the start. In the last row standWatch overrides an entry that does exist.
    const Case cases[] = {
        {.fields = R"("firstWaypoint": 1)", .waypoint = Vec3(0.0f, 0.0f, 6.0f)},
        {.fields = R"("firstWaypoint": 2)", .waypoint = Vec3(6.0f, 0.0f, 6.0f)},
        {.fields = R"("firstWaypoint": 3)", .waypoint = std::nullopt},
        {.fields = R"("firstWaypoint": 0)", .waypoint = std::nullopt},
        {.fields = R"("firstWaypoint": 1, "standWatch": true)", .waypoint = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        load({R"({ "id": "W1", "position": [0, 0, 6] })", R"({ "id": "W2", "position": [6, 0, 6] })",
              R"({ "id": "Route", "components": [ { "type": "WaypointRoute", "wayPoints": ["@W1", "@W2"] } ] })",
              npc("Npc", Vec3(-3.0f, 0.0f, 0.0f),
                  std::string(R"("waypointRoute": "@Route/WaypointRoute", )") + c.fields)});
        run(0.2f);
        const Vec3 placed(-3.0f, 0.0f, 0.0f);
        EXPECT_EQ(ai().startPosition, c.waypoint.value_or(placed));
        EXPECT_EQ(ai().curWayPoint == nullptr, !c.waypoint.has_value());
        run(2.0f);
        if (c.waypoint) EXPECT_GT(glm::distance(where(), placed), 1.0f) << "walks its route";
        else EXPECT_EQ(where(), placed);
    }
}

TEST_F(AiAgent, HuntModeForcesFactionTwoAndTheWholeLevelAsRangeAndRunsAtThePlayer) {
    // The player stands 30 away, outside the range of 10 given here, so having it as a target
    // depends on the override.
    load({npc("Npc", Vec3(0.0f), R"("huntPlayer": true, "factionNum": 3, "attackRange": 10)")},
         Vec3(0.0f, 0.0f, 30.0f));
    run(0.2f);
    EXPECT_EQ(ai().factionNum, 2);
    EXPECT_EQ(ai().attackRange, 2048.0f);
    EXPECT_EQ(ai().target, &at("Player").transform());
    EXPECT_FLOAT_EQ(ai().targetEyeHeight, 0.5f) << "a quarter of the player's capsule";
    // The remembered point is the player's position raised by targetEyeHeight: y = 0 + 0.5.
    EXPECT_EQ(ai().lastVisibleTargetPosition, Vec3(0.0f, 0.5f, 30.0f));
    run(1.0f);
    EXPECT_GT(where().z, 4.0f) << "runs at the player";
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_run);
}

// SetSpeed picks the movement animation from the speed and whether the agent has a path, and leaves the
// attack's animation alone while an attack is under way.
TEST_F(AiAgent, SetSpeedChoosesTheAnimationByPathAndSpeedAndSparesARunningAttack) {
    struct Case {
        const char* name;
        float speed;
        bool path;
        bool attacking;
        int anim;
        float interval;
    };
    // No row expects a switch to 3, so reading 3 afterwards means SetSpeed left the state machine
    // alone, while 0 means it chose idle.
    constexpr int k_before = 3; // what the state machine showed before the call
    const Case cases[] = {
        {.name = "faster than walking", .speed = 6.0f, .path = true, .attacking = false, .anim = 2, .interval = 0.4f},
        {.name = "at walking speed", .speed = 1.0f, .path = true, .attacking = false, .anim = 1, .interval = 0.7f},
        {.name = "no path", .speed = 6.0f, .path = false, .attacking = false, .anim = 0, .interval = -1.0f},
        {.name = "standing", .speed = 0.0f, .path = true, .attacking = false, .anim = 0, .interval = -1.0f},
        {.name = "standing in an attack",
         .speed = 0.0f,
         .path = true,
         .attacking = true,
         .anim = k_before,
         .interval = -1.0f},
    };
    load({npc("Npc", Vec3(0.0f), R"("runStepTime": 0.4, "walkStepTime": 0.7)")});
    settle();
    AI& a = ai();
    a.stop_all_routines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& agent = get<NavAgent>("Npc");
        if (c.path) agent.set_destination(Vec3(0.0f, 0.0f, 20.0f));
        else agent.reset_path();
        // attackTime is the moment until which the NPC counts as attacking: a second ahead means
        // an attack is under way, and -16 is long past.
        a.attackTime = c.attacking ? now() + 1.0f : -16.0f;
        // Set again for each row; otherwise the attacking row would find the 0 left by the
        // standing row and not the 3 it checks for.
        get<StateMachine>("Npc").set_int("AnimState", k_before);
        a.SetSpeed(c.speed);
        EXPECT_EQ(anim_state(), c.anim);
        // The attacking row keeps its animation, yet its interval still drops to -1 as it does for
        // plain standing.
        EXPECT_FLOAT_EQ(a.stepInterval, c.interval);
    }
}

TEST_F(AiAgent, ReactivationMakesWhereTheNpcStandsItsNewPostAndSpawnsAgain) {
    load({npc("Npc", Vec3(0.0f))});
    settle();
    const float first_spawn = ai().spawnTime;
    at("Npc").set_active(false);
    at("Npc").transform().set_position(Vec3(4.0f, 0.0f, 4.0f));
    at("Npc").set_active(true);
    // The post is taken during activation itself, before a frame runs, while the new spawn still
    // has to wait.
    EXPECT_EQ(ai().startPosition, Vec3(4.0f, 0.0f, 4.0f));
    run(3.0f);
    EXPECT_GT(ai().spawnTime, first_spawn);
    EXPECT_EQ(where(), Vec3(4.0f, 0.0f, 4.0f)) << "stays at the new post, not the old one";
}

TEST_F(AiAgent, AShotOrTurnCutShortByADeactivationDoesNotHoldTheNpcAfterwards) {
    load({npc("Npc", Vec3(0.0f), R"("factionNum": 2)")}, Vec3(0.0f, 0.0f, 10.0f));
    settle();
    ai().target = &at("Player").transform();
    ai().targetEyeHeight = 0.5f;
    while (ai().attackFinished && now() < 5.0f) t.step();
    ASSERT_FALSE(ai().attackFinished) << "in a shot sequence";
    ai().start_routine("RotateTowards", ai().RotateTowards(Vec3(5.0f, 0.0f, 5.0f), 10.0f, 2.0f, false));
    ASSERT_TRUE(ai().turning);

    // Both routines are cut off before they can finish and clear their own flags, so the reset has
    // to come from the deactivation or the activation. A flag left over from either would hold up
    // the next order.
    at("Npc").set_active(false);
    // Moves the player from 10 to 40 away so that a new shot does not hold the NPC while its order
    // is tested.
    at("Player").transform().set_position(Vec3(0.0f, 0.0f, 40.0f));
    at("Npc").set_active(true);
    EXPECT_TRUE(ai().attackFinished);
    EXPECT_FALSE(ai().turning);
    ai().GoToPosition(Vec3(0.0f, 0.0f, -10.0f), true);
    run(2.0f);
    EXPECT_LT(where().z, -5.0f) << "moves on its next order";
}

// The NPC's own state can be watched, but a scene that sets it is told so at the line and column.
TEST_F(AiAgent, AScenePutsTheDesignersFieldsButNotTheNpcsOwnState) {
    struct Case {
        const char* field;
        bool accepted;
    };
    const Case cases[] = {{.field = R"("runSpeed": 3)", .accepted = true},
                          {.field = R"("startPosition": [1, 2, 3])", .accepted = false},
                          {.field = R"("speedAmt": 3)", .accepted = false},
                          {.field = R"("attackHit": "@Player")", .accepted = false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const LoadResult r = t.load_text(R"({ "objects": [ { "id": "Npc", "components": [
            { "type": "AI", )" + std::string(c.field) +
                                         " } ] } ] }");
        EXPECT_EQ(r.problems.empty(), c.accepted);
        if (!c.accepted && !r.problems.empty()) {
            EXPECT_THAT(r.problems.front().text, ::testing::HasSubstr("test.json:2:"));
        }
    }
    const ClassDesc& desc = *game_registry().find("AI");
    AI shown;
    EXPECT_EQ(desc.field("speedAmt")->text(shown), "1.000") << "its own state is watched all the same";
}

TEST_F(AiAgent, ChangeFactionFromDataDropsTheTargetAndTakesTheNewFaction) {
    load({npc("Npc", Vec3(0.0f))});
    settle();
    ai().target = &at("Player").transform();
    // Found through the class description, as a call from data would be, so the test also fails if
    // the operation is no longer registered.
    const OpInfo* op = ai().class_desc().op("ChangeFaction");
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(t.world.call(ai(), *op, Arg{std::int32_t{3}}));
    // No frame runs between the call and these checks, so the call itself must drop the target.
    EXPECT_EQ(ai().factionNum, 3);
    EXPECT_EQ(ai().target, nullptr);
}

// The same NPCs on the navigation mesh the game builds from the floor, in front of the flat stand-in.
struct AiOnNavmesh : AiTest {
    AiOnNavmesh()
        : recast(t.world, std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "npc" /
                              ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    // Members are destroyed after this body, so the scene ends while recast still exists and its
    // NPCs do not outlive the navigation they use.
    ~AiOnNavmesh() override { t.world.end_scene(); }
    RecastNavigation recast;
    // Declared after recast so that it is destroyed first, and the world lets go of the service
    // before the service is gone.
    ServiceHandle recast_installed = t.world.install<NavigationService>(recast);
};

TEST_F(AiOnNavmesh, ANpcPatrolsTheBuiltMeshAndOneOffItSaysSo) {
    load({R"({ "id": "P1", "position": [0, 0, 6] })", R"({ "id": "P2", "position": [8, 0, 12] })",
          R"({ "id": "Route", "components": [ { "type": "WaypointRoute", "wayPoints": ["@P1", "@P2"] } ] })",
          npc("Npc", Vec3(0.0f), R"("waypointRoute": "@Route/WaypointRoute", "walkSpeed": 3)"),
          npc("Lost", Vec3(80.0f, 0.0f, 0.0f))},
         Vec3(-30.0f, 0.0f, -30.0f));
    std::vector<std::string> heading;
    // The five headings need about 6 units to P1, 10 to P2 and 10 back, 26 in all, or just under 9
    // s at walkSpeed 3. A shorter loop could stop before the last one.
    for (int i = 0; i < 600; ++i) {
        t.step();
        // Null until the NPC has spawned, which is why the expected list opens with "none".
        const Transform* w = ai().curWayPoint;
        const std::string name = w == nullptr ? "none" : w->object().name();
        if (heading.empty() || heading.back() != name) heading.push_back(name);
    }
    ASSERT_GE(heading.size(), 5u);
    // Later headings are dropped because their number depends on the walking time. The size check
    // above has to come first, as resize would pad a short list with empty names.
    heading.resize(5);
    EXPECT_THAT(heading, ::testing::ElementsAre("none", "P1", "P2", "P1", "P2"));
    EXPECT_NEAR(where().y, 0.0f, 0.3f) << "on the floor";
    EXPECT_EQ(log_lines_with("Navmesh").size(), 1u) << "the NPC placed off the floor";
    EXPECT_EQ(ai("Lost").spawnTime, 0.0f);
}

} // namespace
} // namespace fieldops::testing
