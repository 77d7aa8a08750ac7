// Scene load time against object count: each iteration reads a generated scene file of that many objects from a
// temp folder and builds it (no frame runs), or starts a built one and runs its first frames, with Bullet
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
constexpr double kFrameStep = 0.02;  // s: a frame that takes one physics step
// A start's frames: in the first, physics registers every collider, and Bullet settles unmoving ones two steps
// after they came, so that the third frame is the first of steady play.
constexpr int kStartFrames = 3;
constexpr float kProbeHeight = 5.0f; // m: where a check ray starts above an object

// Every number of a generated scene is written this wide, so that an object takes as much text in a large scene
// as in a small one: the load is measured against the objects, and not against ids that grow longer too.
constexpr std::size_t kNumberWidth = 7; // digits: up to 9,999,999 objects

// n written kNumberWidth wide, led by zeros (for an id) or by spaces (for a JSON number).
std::string fixed_width(int n, char fill) {
    const std::string digits = std::to_string(n);
    return std::string(kNumberWidth - std::min(kNumberWidth, digits.size()), fill) + digits;
}

// A scene of objects with a position and a collider each, as a level would have; some nested, some joined by
// "parent" keys.
std::string scene_text(int objects) {
    std::string text = "{ \"objects\": [\n";
    for (int i = 0; i < objects; ++i) {
        const std::string id = "o" + fixed_width(i, '0');
        text += i == 0 ? "  " : ",\n  ";
        text += R"({ "id": ")" + id + R"(", "position": [)" + fixed_width(i % 100, ' ') + ", 0, " +
                fixed_width(i / 100, ' ') + R"(], "components": [ { "type": "Collider", "size": [1, 1, 1] } ])";
        if (i % kObjectsPerChild == 1) text += R"(, "parent": "o)" + fixed_width(i - 1, '0') + "\"";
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
    double bytes() const { return static_cast<double>(std::filesystem::file_size(file())); }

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

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// One scene size's file and world, with Bullet installed, for timing its load or its start on its own.
class SizedLevel {
public:
    explicit SizedLevel(int objects)
        : objects_(objects), scene_(objects), world_(game_registry(), Content(scene_.dir(), {"big"})), physics_(world_),
          installed_(world_.install<PhysicsService>(physics_)) {}

    double text_bytes() const { return scene_.bytes(); }

    // Seconds one load takes, after filling the caches with other data if given eviction; 0 when the scene does
    // not load. Freeing it is not timed.
    double timed_load(CacheEviction* eviction = nullptr) {
        if (eviction != nullptr) eviction->run();
        const auto start = std::chrono::steady_clock::now();
        LoadResult r = load();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(r.scene.get());
        return r.scene ? took.count() : 0.0;
    }

    // Seconds the start of a loaded scene takes: its hooks, its first frames and a ray onto its last box,
    // which must hit; 0 when it does not. Loading and ending it are not timed. With eviction, the caches are
    // filled with other data between the load and the start: a small scene's start otherwise finds all the load
    // wrote still in the cache.
    double timed_start(CacheEviction* eviction = nullptr) {
        LoadResult r = load();
        if (!r.scene) return 0.0;
        if (eviction != nullptr) eviction->run();
        const auto start = std::chrono::steady_clock::now();
        world_.start_scene(std::move(r.scene));
        for (int frame = 0; frame < kStartFrames; ++frame) world_.step(kFrameStep);
        const bool hit = last_box_hit();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        world_.end_scene();
        return hit ? took.count() : 0.0;
    }

private:
    LoadResult load() { return SceneLoader(world_).load_file(scene_.file(), "big", 0); }

    // The last object's box (its x is objects % 100, its z objects / 100), straight down from above it. A query
    // brings physics up to date: it must find the work done already or do it.
    bool last_box_hit() {
        const int last = objects_ - 1;
        const Vec3 above{static_cast<float>(last % 100), kProbeHeight, static_cast<float>(last / 100)};
        return physics_.raycast(above, Vec3(0.0f, -1.0f, 0.0f), 2.0f * kProbeHeight).has_value();
    }

    int objects_;
    BenchScene scene_;
    World world_;
    BulletPhysics physics_;
    ServiceHandle installed_;
};

void load_scene(benchmark::State& state, Caches caches) {
    const int objects = static_cast<int>(state.range(0));
    SizedLevel level(objects);
    level.timed_load(); // the warm-up
    std::optional<CacheEviction> eviction;
    if (caches == Caches::Cold) eviction.emplace();
    for (auto _ : state) {
        const double took = level.timed_load(eviction ? &*eviction : nullptr);
        if (took <= 0.0) {
            state.SkipWithError("the scene did not load");
            break;
        }
        state.SetIterationTime(took);
    }
    state.counters["objects"] = objects;
    state.SetComplexityN(objects);
}

void BM_LoadScene(benchmark::State& state) { load_scene(state, Caches::Hot); }
void BM_LoadSceneCold(benchmark::State& state) { load_scene(state, Caches::Cold); }
BENCHMARK(BM_LoadScene)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LoadSceneCold)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->UseManualTime()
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

// Starting the scene: creation and activation hooks of every component, then the first frames, in which physics
// registers every collider and settles the unmoving ones. Loading and taking the scene down are not timed.
void BM_StartScene(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    SizedLevel level(objects);
    level.timed_start(); // the warm-up
    for (auto _ : state) {
        const double took = level.timed_start();
        if (took <= 0.0) {
            state.SkipWithError("the scene did not load, or its colliders were not registered");
            break;
        }
        state.SetIterationTime(took);
    }
    state.counters["objects"] = objects;
    state.SetComplexityN(objects);
}
BENCHMARK(BM_StartScene)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

enum class Stage { Load, Start };

// The growth of a stage's time from one scene size to a larger one, measured in pairs: each iteration times the
// small scene and then the large one, and the pair's ratio is taken. A machine that slows down for a while slows
// both of a pair alike, where separate runs of the two sizes would each catch it at another time. Counters: the
// medians of the small and large times and of the pairs' ratios, and the growth in objects to hold them against
// (and in text, which is the same).
void measure_growth(benchmark::State& state, Stage stage) {
    const int small_objects = static_cast<int>(state.range(0));
    const int large_objects = static_cast<int>(state.range(1));
    const auto caches = static_cast<Caches>(state.range(2));
    SizedLevel large_level(large_objects);
    SizedLevel small_level(small_objects);
    std::optional<CacheEviction> eviction;
    if (caches == Caches::Cold) eviction.emplace();
    CacheEviction* const evict = eviction ? &*eviction : nullptr;
    const auto timed = [&](SizedLevel& level) {
        return stage == Stage::Load ? level.timed_load(evict) : level.timed_start(evict);
    };
    // The warm-up, the larger heap first.
    if (timed(large_level) <= 0.0 || timed(small_level) <= 0.0) {
        state.SkipWithError("the scene did not load or start");
        return;
    }
    std::vector<double> small_seconds;
    std::vector<double> large_seconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double small = timed(small_level);
        const double large = timed(large_level);
        if (small <= 0.0 || large <= 0.0) {
            state.SkipWithError("the scene did not load or start");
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
    state.counters["text_growth"] = large_level.text_bytes() / small_level.text_bytes();
}

void BM_LoadGrowth(benchmark::State& state) { measure_growth(state, Stage::Load); }
void BM_StartGrowth(benchmark::State& state) { measure_growth(state, Stage::Start); }
// Both steps of sizes, with the caches as the last run left them and filled with other data.
void growth_steps(benchmark::internal::Benchmark* b) {
    b->ArgNames({"small", "large", "cold"});
    for (const Caches caches : {Caches::Hot, Caches::Cold}) {
        b->Args({10'000, 100'000, static_cast<int>(caches)});
        b->Args({100'000, 200'000, static_cast<int>(caches)});
    }
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LoadGrowth)->Apply(growth_steps);
BENCHMARK(BM_StartGrowth)->Apply(growth_steps);

} // namespace

int main(int argc, char** argv) {
    fieldops::configure_process_memory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
