/*
 * Brings up SDL video, finds a GL context the machine can make, and ties both to the life of a
 * window object. Opening starts the video subsystem, then tries OpenGL ES and after it desktop GL,
 * with fresh attributes and a new window for each. A successful init_video must be matched by one
 * SDL_QuitSubSystem: the probe gives its count back at once, a failed opening before it returns,
 * and an open window in its destructor.
 */
#include "host/platform/sdl_window.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string_view>

namespace fieldops {

namespace {

constexpr int kGlesMajor = 3;
constexpr int kGlesMinor = 0;
constexpr int kDesktopMajor = 3;
constexpr int kDesktopMinor = 3;
constexpr int kDepthBits = 24;

bool stand_in_driver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// A variable set to nothing, as in DISPLAY=, counts as unset.
bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Video up for one more user; SDL counts the calls.
bool init_video(std::string& why) {
#if defined(__linux__)
    // Nothing to connect to: asking SDL anyway has the system's libraries print their own complaints.
    if (!env_set("SDL_VIDEODRIVER") && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!env_set("SDL_VIDEODRIVER") && driver != nullptr && stand_in_driver(driver)) {
        // The start above did succeed, so its count is given back before failure is reported.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "no display (SDL found only its \"" + std::string(driver) + "\" driver)";
        return false;
    }
    // Brought down after a GL window and up again, SDL's X11 driver now and then comes back as its offscreen
    // stand-in: the first good start is held for the life of the process, so later ones reuse it.
    static const bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)held;
    return true;
}

void request_context(GlApi api) {
    // Attributes are global to SDL and read at window creation, so the values of a failed ES
    // attempt must not leak into the desktop one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
    if (api == GlApi::Gles3) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGlesMajor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlesMinor);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kDesktopMajor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kDesktopMinor);
    }
}

} // namespace

bool display_available(std::string& why) {
    if (!init_video(why)) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string& error) {
    if (!init_video(error)) return nullptr;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.mode == WindowMode::Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    for (const GlApi api : {GlApi::Gles3, GlApi::Gl33Core}) {
        request_context(api);
        SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              options.width, options.height, flags);
        if (window == nullptr) {
            error = std::string("could not open a window: ") + SDL_GetError();
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (context == nullptr) {
            error = std::string("no OpenGL ES 3.0 or GL 3.3 context: ") + SDL_GetError();
            // A window keeps the attributes it was made with, so the next attempt needs a new one.
            SDL_DestroyWindow(window);
            continue;
        }
        // Applies to the current context, which SDL_GL_CreateContext has just made this one.
        SDL_GL_SetSwapInterval(options.swap == SwapInterval::Vsync ? 1 : 0);
        // Drops the message of a failed first attempt, so success leaves error empty.
        error.clear();
        return std::unique_ptr<SdlWindow>(new SdlWindow(window, context, api));
    }
    // Both attempts failed and no window exists to give the count back; error keeps the second
    // attempt's reason.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
}

SdlWindow::~SdlWindow() {
    // The context goes before its window, and the video count last, since both depend on it.
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ScreenSize SdlWindow::drawable_size() const {
    ScreenSize s;
    SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
    return s;
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_); }

void SdlWindow::set_fullscreen(bool on) {
    // The flag moves only when SDL accepts the change, so fullscreen() keeps its old answer after
    // a refusal.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

} // namespace fieldops
