// Scene load time against object count: each iteration reads a generated scene file of that many objects from a
// temp folder and builds it (no frame runs), or starts a built one and runs its first physics step, with Bullet
// installed. Either should grow no faster than the objects do. The allocator is set up as the game sets it up,
// and each size is loaded once untimed first: every timed load finds the heap an earlier level grew, as in a
// session, and the one size that runs one timed iteration is not the only one to pay for growing it.

#include "app/command_line.hpp"
#include "app/registration.hpp"
#include "host/core/content.hpp"
#include "host/core/process_memory.hpp"
#include "host/core/scene_loader.hpp"
#include "host/core/world.hpp"
#include "host/physics/bullet_physics.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace fieldops;

constexpr int kObjectsPerChild = 10; // every tenth object is a child of the one before it
constexpr double kFirstStep = 0.02;  // s: one frame that takes one physics step
constexpr float kProbeHeight = 5.0f; // m: where a check ray starts above an object

// A scene of objects with a position and a collider each, as a level would have; some nested, some joined by
// "parent" keys.
std::string scene_text(int objects) {
    std::string text = "{ \"objects\": [\n";
    for (int i = 0; i < objects; ++i) {
        const std::string id = "o" + std::to_string(i);
        text += i == 0 ? "  " : ",\n  ";
        text += R"({ "id": ")" + id + R"(", "position": [)" + std::to_string(i % 100) + ", 0, " +
                std::to_string(i / 100) + R"(], "components": [ { "type": "Collider", "size": [1, 1, 1] } ])";
        if (i % kObjectsPerChild == 1) text += R"(, "parent": "o)" + std::to_string(i - 1) + "\"";
        if (i % kObjectsPerChild == 2) text += R"(, "children": [ { "id": ")" + id + R"(c" } ])";
        text += " }";
    }
    return text + "\n] }\n";
}

// A scene file of its own under the system temp folder, removed afterwards.
class BenchScene {
public:
    explicit BenchScene(int objects)
        : dir_(std::filesystem::temp_directory_path() /
               ("fieldops_load_bench_" + std::to_string(::getpid()) + "_" + std::to_string(objects))) {
        std::filesystem::create_directories(dir_ / "scenes");
        std::ofstream(file()) << scene_text(objects);
    }
    ~BenchScene() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path file() const { return dir_ / "scenes" / "big.json"; }

private:
    std::filesystem::path dir_;
};

// Larger than the last-level cache of any machine this runs on: walking it leaves nothing of the last load there.
constexpr std::size_t kCacheEvictionBytes = std::size_t{256} << 20; // bytes

// Fills the caches with other data, as a session's play between two loads does.
class CacheEviction {
public:
    CacheEviction() : buffer_(kCacheEvictionBytes) {}
    void run() {
        for (std::size_t i = 0; i < buffer_.size(); i += kLineBytes) buffer_[i] = static_cast<char>(buffer_[i] + 1);
        benchmark::ClobberMemory();
    }

private:
    static constexpr std::size_t kLineBytes = 64;
    std::vector<char> buffer_;
};

// Hot: each timed load follows the last one of the same file, and a small scene finds much of what it writes
// still in the cache. Cold: the caches are filled with other data before each load, as when a level is loaded
// after playing another. The hot figure is the best case; the cold one is what a player waits for.
enum class Caches { Hot, Cold };

// Seconds one load of the scene takes, after filling the caches if asked; 0 when it does not load. Freeing the
// scene is not timed.
double timed_load(World& world, const BenchScene& scene, std::optional<CacheEviction>& eviction) {
    if (eviction) eviction->run();
    const auto start = std::chrono::steady_clock::now();
    LoadResult r = SceneLoader(world).load_file(scene.file(), "big", 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(r.scene.get());
    return r.scene ? took.count() : 0.0;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void load_scene(benchmark::State& state, Caches caches) {
    const int objects = static_cast<int>(state.range(0));
    const BenchScene scene(objects);
    World world(game_registry(), Content(scene.dir(), {"big"}));
    SceneLoader(world).load_file(scene.file(), "big", 0); // the warm-up
    std::optional<CacheEviction> eviction;
    if (caches == Caches::Cold) eviction.emplace();
    for (auto _ : state) {
        if (eviction) {
            state.PauseTiming();
            eviction->run();
            state.ResumeTiming();
        }
        SceneLoader loader(world);
        LoadResult r = loader.load_file(scene.file(), "big", 0);
        if (!r.scene) {
            state.SkipWithError(r.problems.empty() ? "not loaded" : r.problems.front().text.c_str());
            break;
        }
        benchmark::DoNotOptimize(r.scene.get());
        state.PauseTiming(); // freeing the scene is not loading it
        r.scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.SetComplexityN(objects);
}

// The growth of load time from one scene size to a larger one, measured in pairs: each iteration loads the small
// scene and then the large one, and the pair's ratio is taken. A machine that slows down for a while slows both
// loads of a pair alike, where separate runs of the two sizes would each catch it at another time. Counters: the
// medians of the small and large loads and of the pairs' ratios, and the growth in objects to hold them against.
void BM_LoadGrowth(benchmark::State& state) {
    const int small_objects = static_cast<int>(state.range(0));
    const int large_objects = static_cast<int>(state.range(1));
    const auto caches = static_cast<Caches>(state.range(2));
    const BenchScene small_scene(small_objects);
    const BenchScene large_scene(large_objects);
    World small_world(game_registry(), Content(small_scene.dir(), {"big"}));
    World large_world(game_registry(), Content(large_scene.dir(), {"big"}));
    SceneLoader(large_world).load_file(large_scene.file(), "big", 0); // the warm-up, the larger heap first
    SceneLoader(small_world).load_file(small_scene.file(), "big", 0);
    std::optional<CacheEviction> eviction;
    if (caches == Caches::Cold) eviction.emplace();
    std::vector<double> small_seconds;
    std::vector<double> large_seconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double small = timed_load(small_world, small_scene, eviction);
        const double large = timed_load(large_world, large_scene, eviction);
        if (small <= 0.0 || large <= 0.0) {
            state.SkipWithError("not loaded");
            break;
        }
        state.SetIterationTime(small + large);
        small_seconds.push_back(small);
        large_seconds.push_back(large);
        ratios.push_back(large / small);
    }
    if (ratios.empty()) return;
    state.counters["small_ms"] = median(small_seconds) * 1e3;
    state.counters["large_ms"] = median(large_seconds) * 1e3;
    state.counters["growth"] = median(ratios);
    state.counters["objects_growth"] = static_cast<double>(large_objects) / small_objects;
}
BENCHMARK(BM_LoadGrowth)
    ->ArgNames({"small", "large", "cold"})
    ->Args({10'000, 100'000, static_cast<int>(Caches::Hot)})
    ->Args({100'000, 200'000, static_cast<int>(Caches::Hot)})
    ->Args({10'000, 100'000, static_cast<int>(Caches::Cold)})
    ->Args({100'000, 200'000, static_cast<int>(Caches::Cold)})
    ->UseManualTime()
    ->MinTime(5.0)
    ->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state) { load_scene(state, Caches::Hot); }
void BM_LoadSceneCold(benchmark::State& state) { load_scene(state, Caches::Cold); }
BENCHMARK(BM_LoadScene)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LoadSceneCold)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Every level of the bundled game's build list, loaded once each: the size real content has, to see that what
// helps a large scene costs a small one nothing.
void BM_LoadBundledScenes(benchmark::State& state) {
    std::string error;
    std::optional<Content> content = Content::open(default_content_dir(), error);
    if (!content) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::string> scenes = content->build_list();
    World world(game_registry(), std::move(*content));
    for (auto _ : state) {
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            LoadResult r =
                SceneLoader(world).load_file(world.content().scene_file(scenes[i]), scenes[i], static_cast<int>(i));
            if (!r.scene) {
                state.SkipWithError(r.problems.empty() ? "not loaded" : r.problems.front().text.c_str());
                return;
            }
            state.PauseTiming();
            r.scene.reset();
            state.ResumeTiming();
        }
    }
    state.counters["scenes"] = static_cast<double>(scenes.size());
}
BENCHMARK(BM_LoadBundledScenes)->Unit(benchmark::kMillisecond);

// Starting the scene: creation and activation hooks of every component, then the first frame, in which physics
// registers every collider. Loading and taking the scene down are not timed.
void BM_StartScene(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const BenchScene scene(objects);
    World world(game_registry(), Content(scene.dir(), {"big"}));
    BulletPhysics physics(world);
    const ServiceHandle installed = world.install<PhysicsService>(physics);
    if (LoadResult warm_up = SceneLoader(world).load_file(scene.file(), "big", 0); warm_up.scene) {
        world.start_scene(std::move(warm_up.scene));
        world.step(kFirstStep);
        world.end_scene();
    }
    for (auto _ : state) {
        state.PauseTiming();
        LoadResult r = SceneLoader(world).load_file(scene.file(), "big", 0);
        if (!r.scene) {
            state.SkipWithError(r.problems.empty() ? "not loaded" : r.problems.front().text.c_str());
            break;
        }
        state.ResumeTiming();
        world.start_scene(std::move(r.scene));
        world.step(kFirstStep);
        // The last object's box (its x is objects % 100, its z objects / 100), straight down from above it. A
        // query brings physics up to date, so it is timed too: it must find the work done already or do it.
        const int last = objects - 1;
        const Vec3 above{static_cast<float>(last % 100), kProbeHeight, static_cast<float>(last / 100)};
        const bool hit = physics.raycast(above, Vec3(0.0f, -1.0f, 0.0f), 2.0f * kProbeHeight).has_value();
        state.PauseTiming();
        if (!hit) {
            state.SkipWithError("the colliders were not registered");
            break;
        }
        world.end_scene();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.SetComplexityN(objects);
}
BENCHMARK(BM_StartScene)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    fieldops::configure_process_memory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
