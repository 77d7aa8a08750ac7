/*
 * Runs an NPC for spans of game time and checks where it walks, when it comes to rest and which
 * animation it shows, on a route, on an ordered move and behind the player. The route tests build
 * their scene from waypoint depths along z. Rest is checked by comparing positions exactly across
 * further frames, which works because the flat floor's navigation walks an agent only while it has
 * a destination and is not stopped.
 */
#include "npc/ai_test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;

// A friendly NPC at the origin and a route of waypoints along +z, walked at 4 m/s.
struct AiPatrol : AiTest {
    // Depths {4, 10} give P1 at z = 4, P2 at z = 10 and a route over both in that order. ai_fields
    // holds bare JSON members, without a leading comma.
    void route(const std::vector<float>& zs, const std::string& ai_fields = "") {
        std::vector<std::string> objects;
        std::string points;
        for (std::size_t i = 0; i < zs.size(); ++i) {
            const std::string id = "P" + std::to_string(i + 1);
            objects.push_back(R"({ "id": ")" + id + R"(", "position": [0, 0, )" + std::to_string(zs[i]) + "] }");
            points += (i == 0 ? "\"@" : ", \"@") + id + "\"";
        }
        objects.push_back(R"({ "id": "Route", "components": [ { "type": "WaypointRoute", "wayPoints": [)" + points +
                          "] } ] }");
        objects.push_back(npc("Npc", Vec3(0.0f),
                              R"("waypointRoute": "@Route/WaypointRoute", "walkSpeed": 4)" +
                                  (ai_fields.empty() ? "" : ", " + ai_fields)));
        load(objects, Vec3(30.0f, 0.0f, -30.0f));
    }
    // The waypoints headed for, in order, over this many seconds.
    std::vector<std::string> heading_for(float seconds) {
        std::vector<std::string> seen;
        for (int i = 0; i < static_cast<int>(seconds / k_dt); ++i) {
            t.step();
            const Transform* w = ai().curWayPoint;
            const std::string name = w == nullptr ? "none" : w->object().name();
            // Only changes are recorded, so a waypoint held for many frames gives one entry. One
            // taken and left within a single frame would not show.
            if (seen.empty() || seen.back() != name) seen.push_back(name);
        }
        return seen;
    }
};

TEST_F(AiPatrol, ARouteIsWalkedThereAndBackForEver) {
    route({4.0f, 10.0f, 16.0f});
    // 14 s at 4 m/s covers up to 56 m. The ninth entry needs at most 40 m, 4 to P1 and then six
    // legs of 6, which leaves slack for spawning.
    std::vector<std::string> seq = heading_for(14.0f);
    // Must come before the resize, which would pad a short list with empty names instead of
    // failing here.
    ASSERT_GE(seq.size(), 9u);
    seq.resize(9);
    EXPECT_THAT(seq, ElementsAre("none", "P1", "P2", "P3", "P2", "P1", "P2", "P3", "P2")) << "none: before it spawned";
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_walk);
}

TEST_F(AiPatrol, AWalkingNpcTurnsToFaceWhereItWalks) {
    // The waypoint lies straight behind, at a yaw of 180 degrees, and 5 s away, so the NPC is
    // still walking at both checks.
    route({-20.0f});
    run(0.5f);
    const float turning = euler_angles(at("Npc").transform().rotation()).y;
    EXPECT_GT(turning, 0.0f);
    EXPECT_LT(turning, 180.0f) << "turns at its own pace, not at once";
    run(1.5f);
    EXPECT_NEAR(euler_angles(at("Npc").transform().rotation()).y, 180.0f, 0.5f);
}

TEST_F(AiPatrol, AOneWayRouteOrASingleWaypointEndsInWatchThere) {
    struct Case {
        const char* name;
        std::vector<float> zs;
        const char* fields;
        Vec3 post;
    };
    const Case cases[] = {
        {.name = "patrolOnce", .zs = {4.0f, 10.0f, 16.0f}, .fields = R"("patrolOnce": true)", .post = Vec3(0, 0, 16)},
        {.name = "one waypoint", .zs = {8.0f}, .fields = "", .post = Vec3(0, 0, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route(c.zs, c.fields);
        run(12.0f);
        EXPECT_EQ(ai().startPosition, c.post);
        const Vec3 stood = where();
        EXPECT_LE(glm::distance(stood, c.post), 2.5f);
        run(6.0f);
        EXPECT_EQ(where(), stood) << "watches at the end of the route";
        EXPECT_EQ(anim_state(), ai_tuning::k_anim_idle);
    }
}

// A watching NPC walks to a post farther than pickNextDestDist and leaves one within it be.
TEST_F(AiPatrol, AWatchingNpcWalksOnlyToAPostBeyondItsArrivalRadius) {
    struct Case {
        float post_x;
        bool walks;
    };
    // The posts lie either side of the 2.5 m radius. From 3 m the NPC has to cover only 0.5 m,
    // hence the bounds below.
    for (const Case c : {Case{.post_x = 2.4f, .walks = false}, Case{.post_x = 3.0f, .walks = true}}) {
        SCOPED_TRACE(c.post_x);
        load({npc("Npc", Vec3(0.0f))});
        settle();
        ai().GoToPosition(Vec3(c.post_x, 0.0f, 0.0f), false);
        run(0.4f);
        EXPECT_EQ(anim_state(), c.walks ? ai_tuning::k_anim_walk : ai_tuning::k_anim_idle);
        run(4.0f);
        if (c.walks) {
            EXPECT_GT(where().x, 0.4f);
            EXPECT_LE(c.post_x - where().x, 2.5f) << "near enough to its post, it stops";
        } else {
            EXPECT_EQ(where().x, 0.0f);
        }
    }
}

TEST_F(AiPatrol, AnOrderedMoveIsRunToAndEndsThePatrol) {
    route({4.0f, 10.0f, 16.0f});
    run(2.0f);
    // Well off the z axis, so resting near it cannot be mistaken for a stop on the route.
    const Vec3 point(-12.0f, 0.0f, 0.0f);
    ai().GoToPosition(point, true);
    run(0.4f);
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_run);
    run(6.0f);
    const Vec3 stood = where();
    EXPECT_LE(glm::distance(stood, point), 2.5f);
    run(10.0f);
    EXPECT_EQ(where(), stood) << "watches at the ordered point; the patrol does not resume";
}

TEST_F(AiPatrol, AFollowerRunsToCatchUpWalksOnlyAfterTwoSecondsAndStopsNearThePlayer) {
    load({npc("Npc", Vec3(0.0f), R"("followPlayer": true, "walkSpeed": 2)")}, Vec3(0.0f, 0.0f, 20.0f));
    run(1.0f);
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_run) << "20 m behind: runs";

    // Kept 4 m ahead, between 2.5 and 5 m: it keeps running for 2 s after it last had to, then walks.
    const auto lead_by = [this](float metres, float seconds) {
        // The player is put back at the same lead before each frame, so the NPC cannot close the
        // gap by running.
        for (int i = 0; i < static_cast<int>(seconds / k_dt); ++i) {
            at("Player").transform().set_position(where() + Vec3(0.0f, 0.0f, metres));
            t.step();
        }
    };
    // 1.5 s is still within the 2 s of running; the further second below brings the total to 2.5
    // s.
    lead_by(4.0f, 1.5f);
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_run);
    lead_by(4.0f, 1.0f);
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_walk);

    at("Player").transform().set_position(where() + Vec3(0.0f, 0.0f, 2.0f));
    run(0.4f);
    EXPECT_EQ(anim_state(), ai_tuning::k_anim_idle);
    const Vec3 stood = where();
    run(1.0f);
    EXPECT_EQ(where(), stood);
}

TEST_F(AiPatrol, FootstepsSoundAtTheWalkingIntervalAndNeverWhileStanding) {
    // The route takes 7.5 s to walk, so the NPC is still under way after 3 s. A step per 0.5 s
    // makes about 6, give or take one. Both clips are summed, whichever was played.
    route({30.0f}, R"("footSteps": ["sound:step1", "sound:step2"], "walkStepTime": 0.5)");
    run(3.0f);
    const long walking = count_played("step1") + count_played("step2");
    EXPECT_GE(walking, 5);
    EXPECT_LE(walking, 7);

    ai().GoToPosition(where(), false); // a new post where it stands
    ai().waypointRoute = nullptr;      // and no route to go back to
    run(1.0f);
    const long settled = count_played("step1") + count_played("step2");
    run(3.0f);
    EXPECT_EQ(count_played("step1") + count_played("step2"), settled);
}

} // namespace
} // namespace fieldops::testing
