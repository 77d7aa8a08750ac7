#include "app/desktop_run.hpp"

#include "app/desktop_services.hpp"
#include "app/game_run.hpp"
#include "app/registration.hpp"
#include "host/core/clock.hpp"
#include "host/core/world.hpp"
#include "host/platform/sdl_window.hpp"
#include "host/render/screenshot.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>

namespace fieldops {

namespace {

constexpr const char* kTitle = "fieldops";
constexpr const char* kHeadlessHint = "; run with --headless to play without a window";

constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kShortestFrame = 1.0 / 240.0; // s: a player's frame rate is held at 240 per second at most

// Real seconds since the previous call, for a frame's step: a stall (a dragged window, a breakpoint) counts
// no more than the world itself would let a frame count.
class FrameTimer {
public:
    FrameTimer() : last_(SDL_GetPerformanceCounter()), frequency_(static_cast<double>(SDL_GetPerformanceFrequency())) {}
    double lap() {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double seconds = static_cast<double>(now - last_) / frequency_;
        last_ = now;
        return std::min(seconds, Clock::kMaxFrameStep);
    }
    // Sleeps out the rest of a frame shorter than seconds since the last lap: where the swap does not wait
    // for the screen (no vsync, a virtual display), the game still leaves the processor to others.
    void hold_to(double seconds) const {
        const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last_) / frequency_;
        const auto ms = static_cast<Uint32>((seconds - elapsed) * kMillisecondsPerSecond);
        if (elapsed < seconds && ms > 0) SDL_Delay(ms);
    }

private:
    Uint64 last_;
    double frequency_;
};

// Takes every event queued since the last frame: the window's own (close, F11 full screen, F3 debug shapes)
// here, the rest to the UI and the game's input. False once the player closed the window.
bool pump_events(SdlWindow& window, World& world, DesktopServices& services, DesktopUse use) {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                                   e.window.windowID == SDL_GetWindowID(window.handle()))) {
            open = false;
            continue;
        }
        if (use == DesktopUse::Screenshot) continue; // a screenshot shows the run its options describe
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.scancode == SDL_SCANCODE_F11) {
            window.set_fullscreen(!window.fullscreen());
            continue;
        }
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.scancode == SDL_SCANCODE_F3) {
            world.set_debug_draw(!world.debug_draw());
            continue;
        }
        services.handle(e);
    }
    return open;
}

} // namespace

int run_desktop(const GameOptions& o, const Content& content, std::ostream& out, std::ostream& err) {
    std::optional<RunStart> start = prepare_run(o, content, err);
    if (!start) return 2;
    const DesktopUse use = o.screenshot.empty() ? DesktopUse::Play : DesktopUse::Screenshot;

    std::string why;
    if (!display_available(why)) {
        err << "fieldops: " << why << kHeadlessHint << "\n";
        return 2;
    }
    const WindowOptions window_options{
        .title = kTitle,
        .mode = use == DesktopUse::Screenshot ? WindowMode::Hidden : WindowMode::Shown,
        .swap = use == DesktopUse::Screenshot ? SwapInterval::Immediate : SwapInterval::Vsync,
    };
    std::unique_ptr<SdlWindow> window = SdlWindow::open(window_options, why);
    if (!window) {
        err << "fieldops: " << why << kHeadlessHint << "\n";
        return 2;
    }

    World world(game_registry(), content, o.seed);
    attach_output(world, o, out);
    DesktopServices services(world, *window, run_data_dir(o), start->script, use);
    world.set_debug_draw(o.debug_draw); // the debug key still switches it
    std::optional<std::vector<Watch>> watches = read_watches(o, world, err);
    if (!watches) return 2;

    world.load_scene(start->scene);

    // A player's run goes on until quit; one of a given length (a screenshot's always) ends after it: --frames
    // frames, or --seconds of real time.
    const std::optional<long long> frames = o.frames;
    if (frames == 0 || o.seconds == 0.0) return load_without_frames(world, start->scene, err) ? 0 : 1;

    FrameTimer timer;
    for (long long f = 0; !frames || f < *frames; ++f) {
        if (!pump_events(*window, world, services, use)) break;
        services.set_viewport(window->drawable_size());
        world.step(use == DesktopUse::Screenshot ? o.dt : timer.lap());
        const AfterFrame next = after_frame(world, f, start->scene, *watches, out, err);
        if (next == AfterFrame::Failed) return 1;
        const bool last = next == AfterFrame::Quit || (frames && f + 1 == *frames);
        if (last && use == DesktopUse::Screenshot) {
            if (!write_screenshot(o.screenshot, window->drawable_size(), why)) {
                err << "fieldops: " << why << "\n";
                return 1;
            }
        }
        window->swap();
        if (use == DesktopUse::Play) {
            out.flush(); // a player reading the trace sees each frame's lines live
            timer.hold_to(kShortestFrame);
        }
        if (next == AfterFrame::Quit || (o.seconds && world.clock().real_time() >= *o.seconds)) break;
    }
    out.flush();
    return 0;
}

} // namespace fieldops
