#pragma once

#include "host/platform/platform.hpp"

#include <memory>
#include <string>

struct SDL_Window;

namespace fieldops {

// Which GL the window's context speaks: OpenGL ES 3.0, the phones' API, or a GL 3.3 core context where a
// desktop has no GLES. Shaders are written once and get their version line from it (see gl_program.hpp).
enum class GlApi { Gles3, Gl33Core };

enum class WindowMode { Shown, Hidden };
enum class SwapInterval { Vsync, Immediate };

struct WindowOptions {
    std::string title = "fieldops";
    int width = 1280; // px
    int height = 720; // px
    WindowMode mode = WindowMode::Shown;
    SwapInterval swap = SwapInterval::Vsync;
};

// An SDL window with its GL context, current on the thread that opened it. One per process at a time.
class SdlWindow {
public:
    // Null with error set to one line when there is no display or no usable GL.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow();

    GlApi gl_api() const { return api_; }
    // The framebuffer's size in pixels (differs from the window's on high-density screens).
    ScreenSize drawable_size() const;
    void swap();
    bool fullscreen() const { return fullscreen_; }
    void set_fullscreen(bool on);
    SDL_Window* handle() const { return window_; }

private:
    SdlWindow(SDL_Window* window, void* context, GlApi api) : window_(window), context_(context), api_(api) {}
    SDL_Window* window_;
    void* context_; // SDL_GLContext
    GlApi api_;
    bool fullscreen_ = false;
};

// Whether a window can be opened here at all; when not, why, in one line. SDL's stand-in drivers (offscreen,
// dummy) count as no display unless SDL_VIDEODRIVER asks for them.
bool display_available(std::string& why);

} // namespace fieldops
