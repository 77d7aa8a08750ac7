// The desktop UI's cost per frame: a main menu's canvas laid out, drawn through the UI library and its lists
// drawn by our renderer, on a hidden window. Both our allocations and the UI library's own (through its
// allocator hooks) are counted; a steady frame that makes either fails the program. Without a display the
// program says so and runs nothing.

#include "counting_allocator.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/imgui_input.hpp"
#include "host/platform/sdl_window.hpp"
#include "host/ui/canvas.hpp"
#include "host/ui/imgui_gui.hpp"
#include "host/ui/label.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"
#include "host/ui/ui_components.hpp"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace fieldops;

constexpr double kFrameStep = 1.0 / 60.0; // s
constexpr int kWarmUpFrames = 3;          // for the lists of the library and ours to reach their size
constexpr int kMenuButtons = 6;
constexpr int kCaptionPx = 24;
constexpr int kTitlePx = 64;

std::atomic<std::uint64_t> g_ui_allocations{0};
void* counting_alloc(std::size_t size, void*) {
    g_ui_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void counting_free(void* p, void*) { std::free(p); }

SdlWindow* g_window = nullptr;

// A main menu built in code: a title, a row of caption and slider, buttons, one of them locked.
void build_menu(World& world) {
    Scene& scene = world.begin_scene("menu");
    SceneObject& canvas = scene.create_object("Canvas");
    world.add_component<Canvas>(canvas);
    SceneObject& title = scene.create_object("Title", &canvas);
    Label& t = world.add_component<Label>(title);
    t.text = "FIELD OPS";
    t.size = kTitlePx;
    t.align = TextAlign::Center;
    SceneObject& music = scene.create_object("Music", &canvas);
    world.add_component<Label>(music).text = "Music";
    world.add_component<Slider>(scene.create_object("Volume", &canvas)).value = 0.5f;
    for (int i = 0; i < kMenuButtons; ++i) {
        SceneObject& b = scene.create_object("Button" + std::to_string(i), &canvas);
        Label& caption = world.add_component<Label>(b);
        caption.text = "Mission " + std::to_string(i + 1);
        caption.size = kCaptionPx;
        world.add_component<PushButton>(b).interactable = i % 2 == 0;
    }
}

void BM_ImguiMenuFrame(benchmark::State& state) {
    Registry registry;
    register_ui_components(registry);
    World world(registry, Content(".", {}));
    std::string error;
    ImguiGui gui(world, *g_window, error);
    if (!gui) {
        state.SkipWithError(error.c_str());
        return;
    }
    ImguiInput input(world, g_window);
    const ServiceHandle input_handle = world.install<ImguiInput>(input);
    const ServiceHandle gui_handle = world.install<Gui>(gui);
    build_menu(world);
    for (int i = 0; i < kWarmUpFrames; ++i) world.step(kFrameStep);

    const bench_support::AllocationGuard allocations;
    const std::uint64_t ui_before = g_ui_allocations.load();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        world.step(kFrameStep);
    }
    glFinish();
    const auto ui_made = static_cast<double>(g_ui_allocations.load() - ui_before);
    // Checked before the counter below, whose own entry allocates.
    if (!allocations.check(state, "allocs_per_frame")) return;
    state.counters["ui_allocs_per_frame"] = benchmark::Counter(ui_made, benchmark::Counter::kAvgIterations);
    if (ui_made > 0) {
        bench_support::g_guard_tripped.store(true);
        state.SkipWithError("the UI library allocated in a steady frame");
    }
    world.end_scene();
}

} // namespace

int main(int argc, char** argv) {
    std::string why;
    if (!display_available(why)) {
        std::printf("imgui_bench: no display (%s); nothing measured\n", why.c_str());
        return 0;
    }
    std::unique_ptr<SdlWindow> window = SdlWindow::open(
        {.width = 1280, .height = 720, .mode = WindowMode::Hidden, .swap = SwapInterval::Immediate}, why);
    if (!window) {
        std::printf("imgui_bench: no GL window (%s); nothing measured\n", why.c_str());
        return 0;
    }
    g_window = window.get();
    ImGui::SetAllocatorFunctions(counting_alloc, counting_free, nullptr);
    benchmark::RegisterBenchmark("BM_ImguiMenuFrame", BM_ImguiMenuFrame);
    return bench_support::run_benchmarks(argc, argv);
}
