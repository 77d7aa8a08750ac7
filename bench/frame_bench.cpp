// The cost of one frame of the runtime: component updates against a bare loop of the same virtual calls,
// components without frame hooks, sleeping and waking routines, and starting and stopping a routine. Every
// scene is built in code; nothing is loaded from disk. A frame that allocates fails the program.

#include "counting_allocator.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/routine.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

// A component whose frame hook only counts. Its update is public, for the baseline's bare loop to call, and
// the class is open to derived classes elsewhere, so that neither loop can skip the virtual call.
namespace bench_frame {
class BenchComponent : public fieldops::Component {
public:
    std::int32_t count = 0;
    static void describe(fieldops::ClassInfo<BenchComponent>& c) { c.field("count", &BenchComponent::count); }
    void update() override { ++count; }
};
} // namespace bench_frame

namespace {

using namespace fieldops;
using bench_frame::BenchComponent;

constexpr double kFrameStep = 1.0 / 60.0; // s: the headless fixed step
constexpr int kRoutineHosts = 10;         // components that own the routines, whatever their number
constexpr unsigned kShuffleSeed = 11;
constexpr int kQueueWarmUpFrames = 2; // frames for the scheduler's lists to grow to a frame's resumes

// A component without any frame hook, as most platform pieces are: colliders, lamps, labels.
class BenchQuiet final : public Component {
public:
    std::int32_t value = 0;
    static void describe(ClassInfo<BenchQuiet>& c) { c.field("value", &BenchQuiet::value); }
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
        r.add<BenchQuiet>("BenchQuiet");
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

    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench.step();
    if (!allocations.check(state, "allocs_per_frame")) return;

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

// The baseline the frame is read against: the same virtual update on as many components, made by their
// class's factory as the world makes them but shuffled, from a bare loop. Arg: components.
void BM_BareVirtualCalls(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const ClassDesc& desc = *bench_registry().find(typeid(BenchComponent));
    std::vector<std::unique_ptr<Component>> objects;
    for (std::size_t i = 0; i < count; ++i) objects.push_back(desc.create());
    std::vector<BenchComponent*> order;
    for (const auto& o : objects) order.push_back(static_cast<BenchComponent*>(o.get()));
    std::shuffle(order.begin(), order.end(), std::mt19937(kShuffleSeed));

    const bench_support::AllocationGuard allocations;
    for (auto _ : state) {
        BenchComponent* const* at = order.data();
        benchmark::DoNotOptimize(at);
        for (std::size_t i = 0; i < count; ++i) at[i]->update();
        benchmark::ClobberMemory();
    }
    if (!allocations.check(state, "allocs_per_frame")) return;

    const auto frames = static_cast<std::int64_t>(state.iterations());
    for (const BenchComponent* c : order)
        if (c->count != frames) {
            state.SkipWithError("a component missed an update");
            return;
        }
    state.SetItemsProcessed(frames * static_cast<std::int64_t>(count));
    state.counters["per_component"] = per_unit(static_cast<double>(count));
}
BENCHMARK(BM_BareVirtualCalls)->ArgName("components")->Arg(1000)->Arg(10000);

// A frame of components whose class has no frame hook, one to an object. Arg: components; 0 is the empty
// scene's frame, for comparison.
void BM_FrameWithoutHooks(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    BenchWorld bench;
    for (int o = 0; o < components; ++o)
        bench.world.add_component<BenchQuiet>(bench.world.create_object("Object" + std::to_string(o)));
    bench.step();

    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench.step();
    if (!allocations.check(state, "allocs_per_frame")) return;
    state.counters["components"] = components;
}
BENCHMARK(BM_FrameWithoutHooks)->ArgName("components")->Arg(0)->Arg(10000);

// Arg: routines asleep on a long wait. 0 is the frame of the routine hosts alone, for comparison.
void BM_FrameSleepingRoutines(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    BenchWorld bench;
    for (BenchRoutines* host : bench.routine_hosts()) host->start_sleepers(routines / kRoutineHosts);
    bench.step();

    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench.step();
    if (!allocations.check(state, "allocs_per_frame")) return;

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
    // The scheduler's list of frame waiters holds one frame's and the next's during a resume: it takes that
    // size in the first resumes, before the frames measured.
    for (int i = 0; i < kQueueWarmUpFrames; ++i) bench.step();
    auto total_resumes = [&] {
        std::uint64_t n = 0;
        for (const BenchRoutines* host : hosts) n += host->resumes;
        return n;
    };
    const std::uint64_t before = total_resumes();

    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench.step();
    if (!allocations.check(state, "allocs_per_frame")) return;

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

    const bench_support::AllocationGuard allocations;
    for (auto _ : state) {
        const RoutineHandle handle = host.start_ticker();
        benchmark::DoNotOptimize(handle);
        host.stop_routine(handle);
    }
    // Not guarded: a start makes its coroutine frame, and with no frame between the starts the scheduler's
    // list of frame waiters keeps the stopped ones and grows.
    allocations.report(state, "allocs_per_start");

    if (bench.world.scheduler().routine_count() != 0) {
        state.SkipWithError("a stopped routine is still running");
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RoutineStartStop);

} // namespace

int main(int argc, char** argv) { return bench_support::run_benchmarks(argc, argv); }
