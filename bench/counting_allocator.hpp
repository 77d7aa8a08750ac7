#pragma once

// Counts every allocation of the benchmark program, so that each benchmark can report what its loop
// allocates, and fails the program when a loop that must not allocate did. Include it in exactly one file of
// a program: it replaces the global operator new and delete, and the program's main is run_benchmarks().

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace bench_support {
inline std::atomic<std::uint64_t> g_allocations{0};
inline std::atomic<bool> g_guard_tripped{false};
inline std::uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }

// Counts the allocations made from its construction on: the timed loop of one benchmark.
class AllocationGuard {
public:
    AllocationGuard() : start_(allocations()) {}

    // Reports the loop's allocations per iteration as counter.
    std::uint64_t report(benchmark::State& state, const char* counter) const {
        const std::uint64_t made = allocations() - start_;
        state.counters[counter] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
        return made;
    }
    // Reports them, and fails the benchmark, and the program with it, when there were any. Returns whether
    // the loop made none.
    bool check(benchmark::State& state, const char* counter) const {
        const std::uint64_t made = report(state, counter);
        if (made == 0) return true;
        g_guard_tripped.store(true, std::memory_order_relaxed);
        const std::string what = std::to_string(made) + " allocations in " + std::to_string(state.iterations()) +
                                 " iterations, where none may be made";
        state.SkipWithError(what.c_str());
        return false;
    }

private:
    std::uint64_t start_;
};

// The program's main: runs the benchmarks the command line selects; exits 1 when an allocation guard tripped.
inline int run_benchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_guard_tripped.load(std::memory_order_relaxed) ? 1 : 0;
}
} // namespace bench_support

// Kept out of line, like the deletes: inlined, the compiler would pair malloc() and free() with new and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
    bench_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
