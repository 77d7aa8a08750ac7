// The cost of physics on Bullet: ray queries against a level of static boxes, and one fixed step with
// kinematic capsules passing through trigger volumes. Scenes are built in code with a seeded generator, so
// every run measures the same level.

#include "counting_allocator.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/physics/capsule_controller.hpp"
#include "host/physics/collider.hpp"
#include "host/physics/physics_components.hpp"

#include <benchmark/benchmark.h>

#include <array>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace fieldops;

constexpr double kFrameStep = 0.02;  // s: one physics step to a frame
constexpr float kLevelSize = 200.0f; // m: the square the boxes and ray origins lie in
constexpr int kLevelBoxes = 2000;
constexpr float kRayLength = 50.0f;
constexpr int kRays = 4096; // precomputed, so the loop times the query alone
constexpr int kTriggers = 200;
constexpr int kMovers = 50;
constexpr int kWarmUpSteps = 4800; // a return trip of the slowest shuttle: 4 x 60 m at 0.05 m a step

// Counts trigger entries, to check the movers really pass through the volumes.
class TriggerCounter final : public Component {
public:
    static inline std::uint64_t enters = 0;
    static void describe(ClassInfo<TriggerCounter>&) {}

protected:
    void on_trigger_enter(Component&) override { ++enters; }
};

// Walks its object back and forth along x, a little each physics step.
class Shuttle final : public Component {
public:
    float speed = 0.0f; // m per step
    float span = 0.0f;  // m either side of the start
    float origin = 0.0f;
    static void describe(ClassInfo<Shuttle>&) {}

protected:
    void physics_step() override {
        Transform& t = owner().transform();
        Vec3 p = t.position();
        p.x += speed;
        if (std::abs(p.x - origin) > span) speed = -speed;
        t.set_position(p);
    }
};

const Registry& bench_registry() {
    static const Registry registry = [] {
        Registry r;
        register_physics_components(r);
        r.add<TriggerCounter>("TriggerCounter");
        r.add<Shuttle>("Shuttle");
        return r;
    }();
    return registry;
}

// A world with Bullet installed and an empty scene built in code, already started.
struct PhysicsBenchWorld {
    World world{bench_registry(), Content(std::filesystem::temp_directory_path(), {"level0"})};
    BulletPhysics physics{world};
    ServiceHandle installed = world.install<PhysicsService>(physics);
    std::mt19937 rng{20261222u};

    PhysicsBenchWorld() { world.start_scene(std::make_unique<Scene>(world, "bench", 0)); }
    ~PhysicsBenchWorld() { world.end_scene(); }
    PhysicsBenchWorld(const PhysicsBenchWorld&) = delete;
    PhysicsBenchWorld& operator=(const PhysicsBenchWorld&) = delete;

    void step() { world.step(kFrameStep); }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    Collider& add(const std::string& name, Vec3 position) {
        SceneObject& o = world.create_object(name);
        o.transform().set_position(position);
        return world.add_component<Collider>(o);
    }

    // Static boxes 1 to 6 m wide and 1 to 8 m tall standing on the ground, anywhere in the square.
    void build_level() {
        for (int i = 0; i < kLevelBoxes; ++i) {
            const Vec3 size{uniform(1.0f, 6.0f), uniform(1.0f, 8.0f), uniform(1.0f, 6.0f)};
            const float h = kLevelSize / 2.0f;
            Collider& c = add("Box" + std::to_string(i), {uniform(-h, h), size.y / 2.0f, uniform(-h, h)});
            c.size = size;
        }
    }

    struct Ray {
        Vec3 origin, direction;
    };
    std::vector<Ray> rays() {
        std::vector<Ray> out;
        out.reserve(kRays);
        const float h = kLevelSize / 2.0f;
        for (int i = 0; i < kRays; ++i) {
            const float angle = uniform(0.0f, 6.2831853f);
            out.push_back(
                {{uniform(-h, h), uniform(0.5f, 4.0f), uniform(-h, h)}, {std::cos(angle), 0.0f, std::sin(angle)}});
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------------------------

void BM_Raycast(benchmark::State& state) {
    PhysicsBenchWorld bench;
    bench.build_level();
    const auto rays = bench.rays();
    bench.step(); // the level enters the Bullet world
    PhysicsService& physics = *bench.world.service<PhysicsService>();

    std::size_t i = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        const auto& ray = rays[i++ % rays.size()];
        auto hit = physics.raycast(ray.origin, ray.direction, kRayLength);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    if (hits == 0) {
        state.SkipWithError("no ray hit the level");
        return;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast);

void BM_RaycastAll(benchmark::State& state) {
    PhysicsBenchWorld bench;
    bench.build_level();
    const auto rays = bench.rays();
    bench.step();
    PhysicsService& physics = *bench.world.service<PhysicsService>();

    std::size_t i = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        const auto& ray = rays[i++ % rays.size()];
        auto all = physics.raycast_all(ray.origin, ray.direction, kRayLength);
        hits += static_cast<std::int64_t>(all.size());
        benchmark::DoNotOptimize(all);
    }
    if (hits == 0) {
        state.SkipWithError("no ray hit the level");
        return;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hits_per_ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAll);

// The same rays into a buffer of 16 hits kept across the loop: the nearest ones, and no allocation.
void BM_RaycastIntoBuffer(benchmark::State& state) {
    constexpr std::size_t kBufferHits = 16;
    PhysicsBenchWorld bench;
    bench.build_level();
    const auto rays = bench.rays();
    bench.step();
    PhysicsService& physics = *bench.world.service<PhysicsService>();
    std::array<Hit, kBufferHits> buffer;

    // The first query brings the physics world up to date with the level, which is not what is measured.
    physics.raycast_all(rays[0].origin, rays[0].direction, kRayLength, default_query_mask(), buffer);

    std::size_t i = 0;
    std::int64_t hits = 0;
    const bench_support::AllocationGuard allocations;
    for (auto _ : state) {
        const auto& ray = rays[i++ % rays.size()];
        hits += static_cast<std::int64_t>(
            physics.raycast_all(ray.origin, ray.direction, kRayLength, default_query_mask(), buffer));
        benchmark::DoNotOptimize(buffer);
    }
    if (!allocations.check(state, "allocs_per_ray")) return;
    if (hits == 0) {
        state.SkipWithError("no ray hit the level");
        return;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hits_per_ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastIntoBuffer);

// One CapsuleController::move on the 2,000-box level with a floor: walking 0.1 m a move with gravity's pull,
// turning at random, so that it slides along boxes and climbs none.
void BM_CapsuleMove(benchmark::State& state) {
    PhysicsBenchWorld bench;
    bench.build_level();
    Collider& floor = bench.add("Floor", {0.0f, -0.5f, 0.0f});
    floor.size = Vec3{kLevelSize, 1.0f, kLevelSize};
    SceneObject& walker = bench.world.create_object("Walker");
    walker.transform().set_position({0.0f, 1.0f, 0.0f});
    CapsuleController& controller = bench.world.add_component<CapsuleController>(walker);
    controller.height = 1.8f;
    bench.step();

    std::int64_t blocked = 0;
    float heading = 0.0f;
    for (auto _ : state) {
        if (bench.uniform(0.0f, 1.0f) < 0.05f) heading = bench.uniform(0.0f, 6.2831853f);
        const MoveContacts c = controller.move({0.1f * std::cos(heading), -0.2f, 0.1f * std::sin(heading)});
        blocked += c.sides;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["blocked_ratio"] = static_cast<double>(blocked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CapsuleMove);

// Trigger boxes on a 20 x 10 grid 10 m apart; each capsule shuttles along one grid row through its volumes.
void BM_StepTriggers(benchmark::State& state) {
    PhysicsBenchWorld bench;
    for (int i = 0; i < kTriggers; ++i) {
        const int row = i / 20;
        const Vec3 p{static_cast<float>(i % 20) * 10.0f - 95.0f, 1.0f, static_cast<float>(row) * 10.0f - 45.0f};
        Collider& c = bench.add("Zone" + std::to_string(i), p);
        c.size = Vec3{4.0f, 2.0f, 4.0f};
        c.trigger = true;
    }
    for (int i = 0; i < kMovers; ++i) {
        const float x = bench.uniform(-90.0f, 90.0f);
        Collider& c = bench.add("Mover" + std::to_string(i), {x, 1.0f, static_cast<float>(i % 10) * 10.0f - 45.0f});
        c.shape = ColliderShape::Capsule;
        c.radius = 0.4f;
        c.height = 1.8f;
        SceneObject& o = c.owner();
        bench.world.add_component<Body>(o).kinematic = true;
        bench.world.add_component<TriggerCounter>(o);
        Shuttle& s = bench.world.add_component<Shuttle>(o);
        s.speed = bench.uniform(0.05f, 0.25f);
        s.span = 60.0f;
        s.origin = x;
    }
    // First-frame hooks, the colliders entering the Bullet world, and one trip of the slowest shuttle, so
    // that the contact lists have grown to the most pairs that ever touch at once.
    TriggerCounter::enters = 0;
    for (int i = 0; i < kWarmUpSteps; ++i) bench.step();
    if (TriggerCounter::enters == 0) {
        state.SkipWithError("no mover entered a trigger");
        return;
    }

    const std::uint64_t enters_before = TriggerCounter::enters;
    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench.step();
    if (!allocations.check(state, "allocs_per_step")) return;
    state.counters["enters_per_step"] = benchmark::Counter(static_cast<double>(TriggerCounter::enters - enters_before),
                                                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StepTriggers)->Unit(benchmark::kMicrosecond);

// A level of state.range(0) static boxes on a grid, 3 m apart, with the 50 kinematic capsules shuttling over them
// and a ball resting on one, settled: registered, the ball at rest, Bullet's sets settled. Null, with the
// benchmark failed, when the ball fell.
std::unique_ptr<PhysicsBenchWorld> static_level(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    auto level = std::make_unique<PhysicsBenchWorld>();
    PhysicsBenchWorld& bench = *level;
    constexpr float kGridSpacing = 3.0f; // m
    constexpr int kGridRow = 300;        // boxes to a row
    for (int i = 0; i < boxes; ++i) {
        const int row = i / kGridRow;
        bench.add("Box" + std::to_string(i),
                  {kGridSpacing * static_cast<float>(i % kGridRow), 0.0f, kGridSpacing * static_cast<float>(row)});
    }
    for (int i = 0; i < kMovers; ++i) {
        const float x = bench.uniform(10.0f, 80.0f);
        Collider& c = bench.add("Mover" + std::to_string(i), {x, 2.0f, kGridSpacing * static_cast<float>(i % 10)});
        c.shape = ColliderShape::Capsule;
        c.radius = 0.4f;
        c.height = 1.8f;
        SceneObject& o = c.owner();
        bench.world.add_component<Body>(o).kinematic = true;
        Shuttle& s = bench.world.add_component<Shuttle>(o);
        s.speed = bench.uniform(0.05f, 0.25f);
        s.span = 10.0f;
        s.origin = x;
    }
    Collider& ball = bench.add("Ball", {0.0f, 1.5f, 0.0f});
    ball.shape = ColliderShape::Sphere;
    ball.radius = 0.5f;
    bench.world.add_component<Body>(ball.owner());
    for (int i = 0; i < 100; ++i) bench.step();
    state.counters["boxes"] = boxes;
    if (ball.transform().position().y >= 0.5f) return level;
    state.SkipWithError("the ball fell through the level");
    return nullptr;
}

// A frame of the static level: what a frame costs as the level's unmoving part grows. Only what moves should
// cost a frame anything, so the time should barely grow with N.
void BM_StepStaticLevel(benchmark::State& state) {
    const std::unique_ptr<PhysicsBenchWorld> bench = static_level(state);
    if (!bench) return;
    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench->step();
    allocations.check(state, "allocs_per_step");
}
BENCHMARK(BM_StepStaticLevel)->ArgName("boxes")->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A frame of the static level in which one shot is fired: a small body made above the level, and the last
// frame's shot destroyed. A new object changes the scene's structure, which physics follows.
void BM_ShotInStaticLevel(benchmark::State& state) {
    const std::unique_ptr<PhysicsBenchWorld> level = static_level(state);
    if (!level) return;
    PhysicsBenchWorld& bench = *level;
    SceneObject* last = nullptr;
    for (auto _ : state) {
        if (last != nullptr) bench.world.destroy(last);
        Collider& shot = bench.add("Shot", {20.0f, 3.0f, 20.0f});
        shot.shape = ColliderShape::Sphere;
        shot.radius = 0.05f;
        bench.world.add_component<Body>(shot.owner()).velocity = Vec3(10.0f, 0.0f, 0.0f);
        last = &shot.owner();
        bench.step();
    }
}
BENCHMARK(BM_ShotInStaticLevel)->ArgName("boxes")->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench_support::run_benchmarks(argc, argv); }
