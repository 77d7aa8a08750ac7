// The cost of one frame of the runtime: component updates, sleeping and waking routines, and starting and
// stopping a routine. Every scene is built in code; nothing is loaded from disk.

#include "counting_allocator.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/routine.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace fieldops;

constexpr double kFrameStep = 1.0 / 60.0; // s: the headless fixed step
constexpr int kRoutineHosts = 10;         // components that own the routines, whatever their number

// A component whose frame hook only counts.
class BenchComponent final : public Component {
public:
    std::int32_t count = 0;
    static void describe(ClassInfo<BenchComponent>& c) { c.field("count", &BenchComponent::count); }

private:
    void update() override { ++count; }
};

// A component that owns many routines and no per-frame work of its own.
class BenchRoutines final : public Component {
public:
    std::uint64_t resumes = 0;
    static void describe(ClassInfo<BenchRoutines>&) {}

    void start_sleepers(int count) {
        for (int i = 0; i < count; ++i) start_routine("Sleep", Sleep());
    }
    void start_tickers(int count) {
        for (int i = 0; i < count; ++i) start_routine("Tick", Tick());
    }
    RoutineHandle start_ticker() { return start_routine("Tick", Tick()); }

private:
    Routine Sleep() {
        co_await wait(1e6f);
        ++resumes;
    }
    Routine Tick() {
        for (;;) {
            co_await next_frame();
            ++resumes;
        }
    }
};

const Registry& bench_registry() {
    static const Registry registry = [] {
        Registry r;
        r.add<BenchComponent>("BenchComponent");
        r.add<BenchRoutines>("BenchRoutines");
        return r;
    }();
    return registry;
}

// A world with an empty scene built in code, already started.
struct BenchWorld {
    World world{bench_registry(), Content(std::filesystem::temp_directory_path(), {"level0"})};

    BenchWorld() { world.start_scene(std::make_unique<Scene>(world, "bench", 0)); }
    void step() { world.step(kFrameStep); }

    std::vector<BenchRoutines*> routine_hosts() {
        std::vector<BenchRoutines*> hosts;
        for (int i = 0; i < kRoutineHosts; ++i)
            hosts.push_back(&world.add_component<BenchRoutines>(world.create_object("Host" + std::to_string(i))));
        return hosts;
    }
};

// Counts the allocations made from here to report(), as an average per iteration.
class AllocationCount {
public:
    AllocationCount() : start_(bench_support::allocations()) {}
    void report(benchmark::State& state, const char* name) const {
        const auto made = bench_support::allocations() - start_;
        state.counters[name] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    }

private:
    std::uint64_t start_;
};

// Seconds per unit of work: the benchmark's time divided by value x iterations.
benchmark::Counter per_unit(double units) {
    return benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------------------------------------------------

// Args: components, components per object.
void BM_FrameUpdates(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int per_object = static_cast<int>(state.range(1));
    BenchWorld bench;
    std::vector<BenchComponent*> all;
    all.reserve(static_cast<std::size_t>(components));
    for (int o = 0; o < components / per_object; ++o) {
        SceneObject& object = bench.world.create_object("Object" + std::to_string(o));
        for (int k = 0; k < per_object; ++k) all.push_back(&bench.world.add_component<BenchComponent>(object));
    }
    bench.step(); // first-frame hooks

    const AllocationCount allocations;
    for (auto _ : state) bench.step();
    allocations.report(state, "allocs_per_frame");

    const auto frames = static_cast<std::int64_t>(state.iterations());
    for (const BenchComponent* c : all)
        if (c->count != frames + 1) {
            state.SkipWithError("a component missed a frame update");
            return;
        }
    state.SetItemsProcessed(frames * components);
    state.counters["per_component"] = per_unit(components);
}
BENCHMARK(BM_FrameUpdates)
    ->ArgNames({"components", "per_object"})
    ->Args({1000, 10})
    ->Args({1000, 1})
    ->Args({10000, 10})
    ->Args({10000, 1});

// Arg: routines asleep on a long wait. 0 is the frame of the routine hosts alone, for comparison.
void BM_FrameSleepingRoutines(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    BenchWorld bench;
    for (BenchRoutines* host : bench.routine_hosts()) host->start_sleepers(routines / kRoutineHosts);
    bench.step();

    const AllocationCount allocations;
    for (auto _ : state) bench.step();
    allocations.report(state, "allocs_per_frame");

    if (bench.world.scheduler().sleeper_count() != static_cast<std::size_t>(routines)) {
        state.SkipWithError("a sleeper woke or left the queue");
        return;
    }
    state.counters["sleepers"] = routines;
}
BENCHMARK(BM_FrameSleepingRoutines)->ArgName("routines")->Arg(0)->Arg(1000)->Arg(10000);

// Arg: routines resumed every frame.
void BM_FrameWakingRoutines(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    BenchWorld bench;
    std::vector<BenchRoutines*> hosts = bench.routine_hosts();
    for (BenchRoutines* host : hosts) host->start_tickers(routines / kRoutineHosts);
    bench.step();
    auto total_resumes = [&] {
        std::uint64_t n = 0;
        for (const BenchRoutines* host : hosts) n += host->resumes;
        return n;
    };
    const std::uint64_t before = total_resumes();

    const AllocationCount allocations;
    for (auto _ : state) bench.step();
    allocations.report(state, "allocs_per_frame");

    const auto frames = static_cast<std::uint64_t>(state.iterations());
    if (total_resumes() - before != frames * static_cast<std::uint64_t>(routines)) {
        state.SkipWithError("a routine missed a frame");
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(frames) * routines);
    state.counters["per_routine"] = per_unit(routines);
}
BENCHMARK(BM_FrameWakingRoutines)->ArgName("routines")->Arg(1000)->Arg(10000);

// One routine started (its body runs to its first wait) and stopped at once.
void BM_RoutineStartStop(benchmark::State& state) {
    BenchWorld bench;
    BenchRoutines& host = *bench.routine_hosts().front();
    bench.step();

    const AllocationCount allocations;
    for (auto _ : state) {
        const RoutineHandle handle = host.start_ticker();
        benchmark::DoNotOptimize(handle);
        host.stop_routine(handle);
    }
    allocations.report(state, "allocs_per_start");

    if (bench.world.scheduler().routine_count() != 0) {
        state.SkipWithError("a stopped routine is still running");
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RoutineStartStop);

} // namespace

BENCHMARK_MAIN();
