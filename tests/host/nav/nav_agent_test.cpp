#include "host/nav/nav_agent.hpp"

#include "nav_test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fieldops::testing {
namespace {

// The yard: a 20 x 20 floor, a wall along z = 0 from x = -10 to 6 (its gap beyond), a crate at (-4, 0, 5), and
// a platform of its own at x = 30 that no path joins.
const Vec3 k_start{-5.0f, 0.0f, -5.0f};
const Vec3 k_behind_wall{-5.0f, 0.0f, 5.0f};
const Vec3 k_on_island{30.0f, 0.0f, 0.0f};
constexpr float k_wall_end = 6.0f;
constexpr int k_frames_per_second = 50;

float flat_distance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

// Steps until the agent's path is finished or the seconds run out; the positions it took.
std::vector<Vec3> walk(NavWorld& w, NavAgent& a, float seconds) {
    std::vector<Vec3> path;
    for (int f = 0; f < static_cast<int>(seconds * k_frames_per_second) && a.has_path(); ++f) {
        w.t.step();
        path.push_back(a.transform().position());
    }
    return path;
}

TEST(NavAgent, WalksAroundTheWallOnTheFloorAndStopsWithinStoppingDistance) {
    NavWorld w;
    w.load_yard();
    NavAgent& a = w.agent("Walker");
    ASSERT_TRUE(a.on_mesh());
    ASSERT_TRUE(a.set_destination(k_behind_wall));
    EXPECT_TRUE(a.has_path()); // known at once, before the crowd's search
    EXPECT_GT(a.remaining_distance(), 9.0f);

    const std::vector<Vec3> path = walk(w, a, 30.0f);
    ASSERT_FALSE(a.has_path()) << "not there after 30 s";
    for (std::size_t i = 1; i < path.size(); ++i) {
        if ((path[i - 1].z < 0.0f) != (path[i].z < 0.0f)) {
            EXPECT_GT(path[i].x, k_wall_end) << "through the wall";
        }
        EXPECT_NEAR(path[i].y, 0.0f, 0.15f) << "off the floor's surface";
    }
    const Vec3 end = a.transform().position();
    // The destination is taken off the crate's side to the mesh's edge, the agent's radius from the crate.
    EXPECT_LT(flat_distance(a.destination(), k_behind_wall), 0.5f);
    EXPECT_LE(flat_distance(end, a.destination()), a.stoppingDistance + 0.15f);
    EXPECT_GT(flat_distance(end, a.destination()), 0.2f) << "walked past the stopping distance";
    EXPECT_EQ(a.remaining_distance(), 0.0f);
    w.t.step(k_frames_per_second);
    EXPECT_LT(glm::length(a.velocity()), 0.05f);
    EXPECT_LT(flat_distance(a.transform().position(), end), 0.3f) << "drifted after arriving";
}

TEST(NavAgent, FarFromTheMeshItStandsWithoutAPathAndJoinsWhenPutOnIt) {
    NavWorld w;
    w.load_yard();
    NavAgent& a = w.spawn("Lost", {0.0f, 0.0f, 60.0f});
    w.t.step();
    EXPECT_FALSE(a.on_mesh());
    a.set_destination(k_start);
    EXPECT_FALSE(a.has_path());
    w.t.step(10);
    EXPECT_EQ(a.transform().position(), Vec3(0.0f, 0.0f, 60.0f));

    // A destination with no polygon near it: no path, the agent on the mesh stands.
    NavAgent& walker = w.agent("Walker");
    EXPECT_FALSE(walker.set_destination({0.0f, -30.0f, 0.0f}));
    EXPECT_FALSE(walker.has_path());
    w.t.step(10);
    EXPECT_LT(flat_distance(walker.transform().position(), k_start), 0.01f);

    // Moved onto the mesh by game code, it joins the crowd there.
    a.transform().set_position({5.0f, 0.5f, 5.0f});
    w.t.step();
    EXPECT_TRUE(a.on_mesh());
    EXPECT_NEAR(a.transform().position().y, 0.0f, 0.15f);
    EXPECT_TRUE(a.set_destination({5.0f, 0.0f, 8.0f}));
    EXPECT_TRUE(a.has_path());
}

TEST(NavAgent, DisabledItLeavesTheCrowdAndComesBackWhereItsObjectStands) {
    NavWorld w;
    w.load_yard();
    NavAgent& a = w.agent("Walker");
    a.set_destination(k_behind_wall);
    w.t.step(25);
    const Vec3 walked = a.transform().position();
    EXPECT_GT(flat_distance(walked, k_start), 0.5f);

    a.set_enabled(false);
    EXPECT_FALSE(a.on_mesh());
    EXPECT_FALSE(a.has_path());
    w.t.step(25);
    EXPECT_EQ(a.transform().position(), walked) << "a disabled agent moved";
    // Another agent may take its place meanwhile: the crowd has no ghost of it there.
    NavAgent& other = w.spawn("Other", walked);
    w.t.step();
    EXPECT_TRUE(other.on_mesh());
    EXPECT_LT(flat_distance(other.transform().position(), walked), 0.01f);
    other.set_enabled(false);

    a.transform().set_position({8.0f, 0.0f, -8.0f});
    a.set_enabled(true);
    EXPECT_TRUE(a.on_mesh());
    EXPECT_LT(flat_distance(a.transform().position(), {8.0f, 0.0f, -8.0f}), 0.01f);
    EXPECT_TRUE(a.has_path()) << "the destination is kept";
    walk(w, a, 30.0f);
    EXPECT_LE(flat_distance(a.transform().position(), a.destination()), a.stoppingDistance + 0.15f);
}

TEST(NavAgent, StoppedItHoldsItsPathAndGoesOnWhenLetGo) {
    NavWorld w;
    w.load_yard();
    NavAgent& a = w.agent("Walker");
    a.set_destination(k_behind_wall);
    w.t.step(25);
    a.set_stopped(true);
    w.t.step(25); // at 20 m/s^2 a walker stops within a fifth of a second
    const Vec3 held = a.transform().position();
    w.t.step(25);
    EXPECT_LT(flat_distance(a.transform().position(), held), 0.01f);
    EXPECT_TRUE(a.has_path());
    a.set_stopped(false);
    walk(w, a, 30.0f);
    EXPECT_FALSE(a.has_path());
    EXPECT_LE(flat_distance(a.transform().position(), a.destination()), a.stoppingDistance + 0.15f);
}

TEST(NavAgent, AnUnreachableDestinationIsNeverSearchedAndTheAgentStands) {
    NavWorld w;
    w.load_yard();
    NavAgent& a = w.agent("Walker");
    w.t.step();
    const std::uint64_t searches = w.nav.stats().path_requests;
    EXPECT_TRUE(a.set_destination(k_on_island)); // there is mesh there, just not joined to this floor
    EXPECT_FALSE(a.has_path());
    EXPECT_EQ(a.remaining_distance(), 0.0f);
    w.t.step(2 * k_frames_per_second);
    EXPECT_EQ(w.nav.stats().path_requests, searches);
    EXPECT_LT(flat_distance(a.transform().position(), k_start), 0.01f);
}

TEST(NavAgent, SearchesStartedPerFrameStayWithinTheBudgetAndEveryAgentGetsItsPath) {
    NavCrowdParams params;
    params.maxRequestsPerFrame = 3;
    NavWorld w({}, params);
    w.load_yard();
    std::vector<NavAgent*> crowd;
    for (int i = 0; i < 10; ++i) crowd.push_back(&w.spawn("A" + std::to_string(i), {-8.0f + 1.5f * i, 0.0f, -8.0f}));
    w.t.step();
    for (NavAgent* a : crowd) a->set_destination(k_behind_wall);
    for (NavAgent* a : crowd) EXPECT_TRUE(a->has_path()) << a->owner().name();
    w.t.step(6); // ceil(10 / 3) frames with a physics step hand every search over
    EXPECT_EQ(w.nav.stats().path_requests, 10u);
    EXPECT_EQ(w.nav.stats().max_requests_in_frame, 3);
    w.t.step(k_frames_per_second);
    for (NavAgent* a : crowd) EXPECT_GT(glm::length(a->velocity()), 0.5f) << a->owner().name() << " never left";
}

TEST(NavAgent, AMoveOfItsObjectByGameCodeIsAWarp) {
    NavWorld w;
    w.load_yard();
    NavAgent& a = w.agent("Walker");
    a.set_destination(k_behind_wall);
    w.t.step(5);
    a.transform().set_position({-5.0f, 0.0f, 3.0f}); // over the wall, on the far side
    w.t.step();
    EXPECT_LT(flat_distance(a.transform().position(), {-5.0f, 0.0f, 3.0f}), 0.2f);
    walk(w, a, 5.0f);
    EXPECT_FALSE(a.has_path()) << "2 m straight on should take well under 5 s";
}

TEST(NavAgent, OnlyAnAgentMakingNoProgressTowardAReachableDestinationSearchesAgain) {
    struct Case {
        const char* what;
        float acceleration; // m/s^2: 0 never gets going
        bool stopped;
        std::uint64_t replans; // in 5 s, one per 2 s without progress
    };
    const Case cases[] = {
        {"walking", 20.0f, false, 0u},
        {"stuck", 0.0f, false, 2u},
        {"stopped on purpose", 20.0f, true, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavWorld w;
        w.load_yard();
        NavAgent& a = w.agent("Walker");
        a.set_acceleration(c.acceleration);
        a.set_stopped(c.stopped);
        a.set_destination(k_behind_wall);
        w.t.step(5 * k_frames_per_second);
        EXPECT_EQ(w.nav.stats().replans, c.replans);
        EXPECT_EQ(w.nav.stats().path_requests, 1u + c.replans);
        EXPECT_TRUE(a.has_path());
    }
}

// Records the trigger callbacks its zone gets.
class ZoneProbe final : public Component {
public:
    static inline std::vector<std::string>* sink = nullptr;
    static void describe(ClassInfo<ZoneProbe>&) {}

protected:
    void on_trigger_enter(Component& other) override { sink->push_back("enter " + other.owner().name()); }
    void on_trigger_exit(Component& other) override { sink->push_back("exit " + other.owner().name()); }
};

TEST(NavAgent, TriggerVolumesSeeAnAgentWalkThrough) {
    static const Registry registry = [] {
        Registry r;
        register_physics_components(r);
        register_nav_components(r);
        r.add<ZoneProbe>("ZoneProbe");
        return r;
    }();
    std::vector<std::string> calls;
    ZoneProbe::sink = &calls;
    TestWorld t(registry, {"level0"}, fixtures_dir(), 0.02);
    BulletPhysics physics(t.world);
    RecastNavigation nav(t.world, {});
    ServiceHandle p = t.world.install<PhysicsService>(physics);
    ServiceHandle n = t.world.install<NavigationService>(nav);
    ASSERT_TRUE(t.load_text(R"({ "objects": [
        { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [20, 1, 20] } ] },
        { "id": "Zone", "position": [0, 1, 0], "components": [
            { "type": "Collider", "size": [4, 2, 1], "trigger": true }, { "type": "ZoneProbe" } ] },
        { "id": "Npc", "position": [0, 0, -5], "components": [ { "type": "NavAgent", "speed": 5 } ],
          "children": [ { "id": "Body", "position": [0, 1, 0],
                          "components": [ { "type": "Collider", "shape": "capsule" } ] } ] } ] })")
                    .problems.empty());
    t.world.find_path("Npc")->get_component<NavAgent>()->set_destination({0.0f, 0.0f, 5.0f});
    t.step(5 * k_frames_per_second);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter Body", "exit Body"}));
    t.world.end_scene();
    ZoneProbe::sink = nullptr;
}

// The crowd moves once per physics step, however many agents ask and however many steps a frame holds.
TEST(NavAgent, TheCrowdStepsWithPhysicsWhateverTheFrameRate) {
    static constexpr std::uint64_t k_updates = 60;
    auto run = [](double frame_step) {
        NavWorld w;
        w.load_yard();
        std::vector<NavAgent*> agents{&w.agent("Walker"), &w.spawn("B", {2.0f, 0.0f, -6.0f}),
                                      &w.spawn("C", {-8.0f, 0.0f, -2.0f})};
        for (NavAgent* a : agents) a->set_destination(k_behind_wall);
        const std::uint64_t start = w.nav.stats().crowd_updates;
        while (w.nav.stats().crowd_updates - start < k_updates) w.t.world.step(frame_step);
        EXPECT_EQ(w.nav.stats().crowd_updates - start, k_updates);
        // One update to a physics step of 0.02 s, not one to an agent or to a frame.
        EXPECT_NEAR(w.t.world.clock().time_since_load(), k_updates * 0.02, frame_step + 1e-6);
        std::vector<Vec3> out;
        for (NavAgent* a : agents) out.push_back(a->transform().position());
        return out;
    };
    const std::vector<Vec3> one_step_frames = run(0.02);
    const std::vector<Vec3> three_step_frames = run(0.06);
    for (std::size_t i = 0; i < one_step_frames.size(); ++i)
        EXPECT_LT(glm::length(one_step_frames[i] - three_step_frames[i]), 1e-4f) << "agent " << i;
}

// Same scene and same calls: the same positions, bit for bit, frame after frame.
TEST(NavAgent, TwoRunsGiveTheSamePositionsEveryFrame) {
    auto run = [] {
        NavWorld w;
        w.load_yard();
        std::vector<NavAgent*> agents{&w.agent("Walker")};
        for (int i = 0; i < 6; ++i) agents.push_back(&w.spawn("A" + std::to_string(i), {-8.0f + 2.5f * i, 0.0f, 7.0f}));
        w.t.step();
        for (std::size_t i = 0; i < agents.size(); ++i)
            agents[i]->set_destination(i % 2 == 0 ? Vec3{-6.0f, 0.0f, -6.0f} : Vec3{2.0f, 0.0f, 6.0f});
        std::vector<Vec3> positions;
        for (int f = 0; f < 6 * k_frames_per_second; ++f) {
            if (f == 100) agents[3]->set_destination(k_start);
            w.t.step();
            for (NavAgent* a : agents) positions.push_back(a->transform().position());
        }
        return positions;
    };
    const std::vector<Vec3> first = run();
    const std::vector<Vec3> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "frame " << i / 7 << " agent " << i % 7;
}

} // namespace
} // namespace fieldops::testing
