#pragma once

#include <SDL2/SDL.h>

#include <string_view>

namespace fieldops::testing {

// Mesa's software driver keeps caches for the life of the display it was loaded for. Closed with each test's
// window, the display unloads the driver with its caches still allocated, which the leak checker reports as
// leaks of unknown code. One hold on SDL's video and GL library for the rest of the process keeps it loaded.
// Call before opening a test's window; where there is no display it holds nothing.
inline void hold_gl_driver_for_the_process() {
    static const bool held = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy" ||
            SDL_GL_LoadLibrary(nullptr) != 0) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO); // no display after all: the window's own try says so
            return false;
        }
        return true;
    }();
    static_cast<void>(held);
}

} // namespace fieldops::testing
