// The renderer's CPU time per frame: the busiest bundled level as the game runs it (headless services, its
// own scripted start), and generated scenes of many models and lamps for the shape of the cost. Each timed
// iteration is one render() into a hidden window's framebuffer; the software GL of a test machine finishes the
// frame inside the same iteration (glFinish), reported apart as render_cpu_us, the renderer's own calls. Every
// allocation of the program is counted: a steady-state frame must make none, or the program fails. Without a
// display the program says so and exits 77, which CTest counts as skipped.

#include "app/command_line.hpp"
#include "app/headless_services.hpp"
#include "app/registration.hpp"
#include "counting_allocator.hpp"
#include "host/core/content.hpp"
#include "host/core/scene_loader.hpp"
#include "host/core/world.hpp"
#include "host/platform/sdl_window.hpp"
#include "host/render/gl_renderer.hpp"
#include "host/render/gl_textures.hpp"
#include "host/render/model.hpp"

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace fieldops;

constexpr double kFrameStep = 1.0 / 60.0; // s: the headless fixed step
constexpr int kWarmUpFrames = 120;        // s x 60: past a level's fade-in and first routines
constexpr int kWarmUpRenders = 3;         // renders before timing, for the renderer's lists to grow to the scene
constexpr int kNoDisplayExit = 77;        // CTest's SKIP_RETURN_CODE for this program
constexpr int kGeneratedLamps = 16;       // twice what a frame may use: the nearest are picked every frame
constexpr int kGridColumns = 50;          // generated models stand in rows of this many
constexpr float kGridSpacing = 3.0f;      // m between generated models
constexpr int kTranslucentEvery = 10;     // one generated model in this many is see-through
constexpr ScreenSize kViewport{.width = 1280, .height = 720};

std::unique_ptr<SdlWindow> g_window; // hidden; its context is current for the whole program

std::filesystem::path data_dir() {
    return std::filesystem::temp_directory_path() / ("fieldops-render-bench-" + std::to_string(::getpid()));
}

// A world with the headless services, as a headless run has it, the textures the desktop game installs, and the
// renderer beside them (not installed: the benchmark calls its render moment itself).
struct RenderWorld {
    World world;
    std::unique_ptr<HeadlessServices> services;
    std::unique_ptr<GlTextures> textures;
    ServiceHandle textures_installed;
    std::unique_ptr<GlRenderer> renderer;

    explicit RenderWorld(Content content) : world(game_registry(), std::move(content)) {
        services = std::make_unique<HeadlessServices>(world, data_dir(), InputScript{});
        textures = std::make_unique<GlTextures>(world);
        textures_installed = world.install<GlTextures>(*textures);
        renderer = std::make_unique<GlRenderer>(world, g_window->gl_api());
        renderer->set_viewport(kViewport);
    }
    ~RenderWorld() {
        renderer.reset();
        textures_installed = {};
        textures.reset();
        services.reset();
    }
};

std::size_t running_models(const World& world) {
    std::size_t n = 0;
    for (const auto& o : world.scene()->objects())
        if (o->active_in_hierarchy())
            for (const auto& c : o->components())
                if (dynamic_cast<const Model*>(c.get()) != nullptr && c->active_and_enabled()) ++n;
    return n;
}

struct Busiest {
    std::string scene;
    std::size_t models = 0;
    std::size_t objects = 0;
};

// The bundled scene with the most running models once started (then the most objects), found once.
const std::optional<Busiest>& busiest_level() {
    static const std::optional<Busiest> found = []() -> std::optional<Busiest> {
        std::string error;
        const std::optional<Content> content = Content::open(default_content_dir(), error);
        if (!content) return std::nullopt;
        std::optional<Busiest> best;
        for (const std::string& name : content->build_list()) {
            RenderWorld w(*content);
            if (!w.world.load_scene(name)) continue;
            w.world.step(kFrameStep);
            if (w.world.scene() == nullptr) continue;
            const Busiest here{
                .scene = name, .models = running_models(w.world), .objects = w.world.scene()->objects().size()};
            if (!best || here.models > best->models || (here.models == best->models && here.objects > best->objects))
                best = here;
        }
        return best;
    }();
    return found;
}

// Times render() frames of the world's scene: whole frames, and the renderer's own calls apart.
void time_frames(benchmark::State& state, GlRenderer& renderer) {
    for (int i = 0; i < kWarmUpRenders; ++i) renderer.render();
    glFinish();
    using Clock = std::chrono::steady_clock;
    Clock::duration in_render{};
    const bench_support::AllocationGuard allocations;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        renderer.render();
        in_render += Clock::now() - start;
        glFinish();
    }
    if (!allocations.check(state, "allocs_per_frame")) return;
    state.counters["render_cpu_us"] = benchmark::Counter(std::chrono::duration<double, std::micro>(in_render).count(),
                                                         benchmark::Counter::kAvgIterations);
}

void BM_RenderBusiestLevel(benchmark::State& state) {
    const std::optional<Busiest>& level = busiest_level();
    if (!level) {
        state.SkipWithError("no bundled scene loads");
        return;
    }
    std::string error;
    RenderWorld w(*Content::open(default_content_dir(), error));
    w.world.load_scene(level->scene);
    for (int i = 0; i < kWarmUpFrames; ++i) w.world.step(kFrameStep);
    time_frames(state, *w.renderer);
    state.SetLabel(level->scene);
    state.counters["models"] = static_cast<double>(running_models(w.world));
    state.counters["objects"] = static_cast<double>(w.world.scene()->objects().size());
}
BENCHMARK(BM_RenderBusiestLevel)->Unit(benchmark::kMicrosecond);

// A camera over a floor, N models of every shape in rows ahead of it (one in ten see-through) and lamps among
// them.
std::string generated_scene(int models) {
    static constexpr const char* kShapes[] = {"box", "sphere", "capsule", "cylinder", "box"};
    std::string text = R"({ "settings": { "fog": { "color": [0.7, 0.75, 0.8], "start": 40, "end": 160 } },
      "objects": [
        { "id": "eye", "position": [75, 8, -10], "rotation": [20, 0, 0],
          "components": [ { "type": "Camera", "main": true } ] },
        { "id": "floor", "position": [75, 0, 75], "scale": [200, 1, 200],
          "components": [ { "type": "Model", "shape": "plane", "color": [0.4, 0.45, 0.4, 1] } ] })";
    for (int i = 0; i < models; ++i) {
        const float x = kGridSpacing * static_cast<float>(i % kGridColumns);
        const float z = kGridSpacing * static_cast<float>(i / kGridColumns);
        const float alpha = i % kTranslucentEvery == 0 ? 0.5f : 1.0f;
        text += ",\n{ \"id\": \"m" + std::to_string(i) + "\", \"position\": [" + std::to_string(x) + ", 1, " +
                std::to_string(z) + "], \"components\": [ { \"type\": \"Model\", \"shape\": \"" +
                kShapes[i % std::size(kShapes)] + "\", \"color\": [0.8, 0.3, 0.2, " + std::to_string(alpha) + "] } ] }";
    }
    for (int i = 0; i < kGeneratedLamps; ++i)
        text += ",\n{ \"id\": \"lamp" + std::to_string(i) + "\", \"position\": [" +
                std::to_string(kGridSpacing * static_cast<float>((i * 7) % kGridColumns)) + ", 3, " +
                std::to_string(kGridSpacing * static_cast<float>(i * 2)) +
                "], \"components\": [ { \"type\": \"Lamp\", \"range\": 12, \"intensity\": 2 } ] }";
    return text + "\n] }";
}

// Starts a generated scene of `models` models in w, one frame in, then times its frames; false (and the
// benchmark skipped) when the scene does not load.
bool time_generated(benchmark::State& state, RenderWorld& w, const std::string& scene_text, int models) {
    LoadResult r = SceneLoader(w.world).load_text(scene_text, "generated.json", "generated", -1);
    if (!r.scene) {
        state.SkipWithError(r.problems.empty() ? "not loaded" : r.problems.front().text.c_str());
        return false;
    }
    w.world.start_scene(std::move(r.scene));
    w.world.step(kFrameStep);
    time_frames(state, *w.renderer);
    state.counters["models"] = models;
    state.counters["per_model"] = benchmark::Counter(
        static_cast<double>(models), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    return true;
}

void BM_RenderGenerated(benchmark::State& state) {
    const int models = static_cast<int>(state.range(0));
    RenderWorld w(Content(std::filesystem::temp_directory_path(), {"level0"}));
    time_generated(state, w, generated_scene(models), models);
}
BENCHMARK(BM_RenderGenerated)->ArgName("models")->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same rows of models as glTF meshes from the bundled content, one in five given a colour, under a sky
// picture: every mesh and the sky uploaded once, before the timing.
std::string generated_mesh_scene(int models) {
    static constexpr const char* kMeshes[] = {"crate", "briefcase", "ramp"};
    constexpr int kColouredEvery = 5;
    std::string text = R"({ "settings": { "sky": "texture:logo" },
      "objects": [
        { "id": "eye", "position": [75, 8, -10], "rotation": [20, 0, 0],
          "components": [ { "type": "Camera", "main": true } ] })";
    for (int i = 0; i < models; ++i) {
        const float x = kGridSpacing * static_cast<float>(i % kGridColumns);
        const float z = kGridSpacing * static_cast<float>(i / kGridColumns);
        text += ",\n{ \"id\": \"m" + std::to_string(i) + "\", \"position\": [" + std::to_string(x) + ", 0, " +
                std::to_string(z) + "], \"rotation\": [0, " + std::to_string(i * 37 % 360) +
                ", 0], \"components\": [ { \"type\": \"Model\", \"mesh\": \"mesh:" + kMeshes[i % std::size(kMeshes)] +
                "\"" + (i % kColouredEvery == 0 ? R"(, "color": [0.8, 0.3, 0.2, 1])" : "") + " } ] }";
    }
    return text + "\n] }";
}

void BM_RenderMeshes(benchmark::State& state) {
    const int models = static_cast<int>(state.range(0));
    std::string error;
    const std::optional<Content> content = Content::open(default_content_dir(), error);
    if (!content) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderWorld w(*content);
    if (time_generated(state, w, generated_mesh_scene(models), models))
        state.counters["mesh_uploads"] = static_cast<double>(w.renderer->mesh_uploads());
}
BENCHMARK(BM_RenderMeshes)->ArgName("models")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    std::string error;
    g_window = SdlWindow::open({.title = "render_bench",
                                .width = kViewport.width,
                                .height = kViewport.height,
                                .mode = WindowMode::Hidden,
                                .swap = SwapInterval::Immediate},
                               error);
    if (!g_window) {
        std::fprintf(stderr, "render_bench: skipped, it needs a display: %s\n", error.c_str());
        return kNoDisplayExit;
    }
    const int code = bench_support::run_benchmarks(argc, argv);
    g_window.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_dir(), ec);
    return code;
}
