// The cost of navigation on Recast and Detour: building the mesh of a level of static boxes, and one frame
// of a crowd walking an open yard between random points. Levels are built in code with a seeded generator, so
// every run measures the same level.

#include "counting_allocator.hpp"
#include "host/core/navmesh_settings.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/nav/nav_components.hpp"
#include "host/nav/navmesh_build.hpp"
#include "host/nav/recast_navigation.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/physics/collider.hpp"
#include "host/physics/physics_components.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace fieldops;

constexpr double kFrameStep = 0.02;  // s: one physics step, so one crowd update, to a frame
constexpr float kLevelSize = 200.0f; // m: the square of the box level
constexpr int kLevelBoxes = 2000;
constexpr float kYardSize = 60.0f; // m: the square the crowd walks
constexpr int kYardBoxes = 60;
constexpr int kGoals = 1024;       // precomputed destinations, so the loop allocates nothing for them
constexpr int kWarmUpFrames = 100; // every agent has its first path and is under way

const Registry& bench_registry() {
    static const Registry registry = [] {
        Registry r;
        register_physics_components(r);
        register_nav_components(r);
        return r;
    }();
    return registry;
}

// A world with Bullet and the navigation service installed (no cache: every run builds) and an empty scene.
struct NavBenchWorld {
    World world{bench_registry(), Content(std::filesystem::temp_directory_path(), {"level0"})};
    BulletPhysics physics{world};
    RecastNavigation nav{world, {}};
    ServiceHandle physics_installed = world.install<PhysicsService>(physics);
    ServiceHandle nav_installed = world.install<NavigationService>(nav);
    std::mt19937 rng{20261225u};

    NavBenchWorld() { world.start_scene(std::make_unique<Scene>(world, "bench", 0)); }
    ~NavBenchWorld() { world.end_scene(); }
    NavBenchWorld(const NavBenchWorld&) = delete;
    NavBenchWorld& operator=(const NavBenchWorld&) = delete;

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    void box(const std::string& name, Vec3 position, Vec3 size) {
        SceneObject& o = world.create_object(name);
        o.transform().set_position(position);
        world.add_component<Collider>(o).size = size;
    }
    // A floor, and boxes 1 to 6 m wide and 1 to 8 m tall standing on it anywhere in the square.
    void build_level(float extent, int boxes) {
        box("Floor", {0.0f, -0.5f, 0.0f}, {extent, 1.0f, extent});
        const float h = extent / 2.0f;
        for (int i = 0; i < boxes; ++i) {
            const Vec3 size{uniform(1.0f, 6.0f), uniform(1.0f, 8.0f), uniform(1.0f, 6.0f)};
            box("Box" + std::to_string(i), {uniform(-h, h), size.y / 2.0f, uniform(-h, h)}, size);
        }
    }
};

void BM_NavMeshBuild(benchmark::State& state) {
    NavBenchWorld bench;
    bench.build_level(kLevelSize, kLevelBoxes);
    const std::vector<Triangle> triangles = bench.physics.static_triangles();
    const NavMeshSettings settings;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string error;
        const std::vector<unsigned char> data = build_navmesh_data(triangles, settings, error);
        if (data.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        bytes = data.size();
    }
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["mesh_kib"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

// One frame of a crowd of N agents on the yard: each walks to a random point and, there, takes the next.
void BM_CrowdFrame(benchmark::State& state) {
    NavBenchWorld bench;
    bench.build_level(kYardSize, kYardBoxes);
    std::vector<Vec3> goals;
    const float h = kYardSize / 2.0f - 1.0f;
    for (int i = 0; i < kGoals; ++i) goals.push_back({bench.uniform(-h, h), 0.0f, bench.uniform(-h, h)});
    std::vector<NavAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = bench.world.create_object("Agent" + std::to_string(i));
        o.transform().set_position(goals[static_cast<std::size_t>(i) % goals.size()]);
        agents.push_back(&bench.world.add_component<NavAgent>(o));
    }
    std::size_t next = 0;
    auto walk_on = [&] {
        for (NavAgent* a : agents)
            if (!a->has_path()) a->set_destination(goals[next++ % goals.size()]);
    };
    for (int f = 0; f < kWarmUpFrames; ++f) {
        walk_on();
        bench.world.step(kFrameStep);
    }
    const std::uint64_t searches_before = bench.nav.stats().path_requests;
    bench_support::AllocationGuard guard;
    for (auto _ : state) {
        walk_on();
        bench.world.step(kFrameStep);
    }
    if (!guard.check(state, "allocs_per_frame")) return;
    int on_mesh = 0;
    for (const NavAgent* a : agents) on_mesh += a->on_mesh();
    if (on_mesh == 0) {
        state.SkipWithError("no agent on the mesh");
        return;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["on_mesh"] = on_mesh;
    state.counters["searches_per_frame"] = benchmark::Counter(
        static_cast<double>(bench.nav.stats().path_requests - searches_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrowdFrame)->Arg(10)->Arg(25)->Arg(100)->Arg(400);

} // namespace

int main(int argc, char** argv) { return bench_support::run_benchmarks(argc, argv); }
