// The cost of one settings write, side by side: a value the store already holds (what components do every
// frame, answered from memory) and a changed one (a committed, synced transaction on disk).

#include "host/core/log.hpp"
#include "host/store/sqlite_settings_store.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace fieldops;

// A store in a folder of its own under the system temp folder, removed afterwards.
class BenchStore {
public:
    BenchStore()
        : dir_(std::filesystem::temp_directory_path() / ("fieldops_store_bench_" + std::to_string(::getpid()))),
          store_(dir_ / "settings.db", log_) {}
    ~BenchStore() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SqliteSettingsStore& store() { return store_; }

private:
    std::filesystem::path dir_;
    Log log_;
    SqliteSettingsStore store_;
};

void BM_SetUnchangedValue(benchmark::State& state) {
    BenchStore bench;
    bench.store().set_float("Volume", 0.5f);
    for (auto _ : state) bench.store().set_float("Volume", 0.5f);
    state.counters["persistent"] = bench.store().persistent();
}
BENCHMARK(BM_SetUnchangedValue);

void BM_SetChangedValue(benchmark::State& state) {
    BenchStore bench;
    int value = 0;
    for (auto _ : state) bench.store().set_int("LevelReleased", ++value);
    state.counters["persistent"] = bench.store().persistent();
}
BENCHMARK(BM_SetChangedValue)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
