#pragma once

#include <SDL2/SDL.h>

#include <string_view>

namespace fieldops::testing {

// Mesa's software driver keeps caches for the life of the display it was loaded for. Closed with each test's
// window, the display unloads the driver with its caches still allocated, which the leak checker reports as
// leaks of unknown code. One hold on SDL's video and GL library for the rest of the process keeps it loaded.
// Call before opening a test's window; where there is no display it holds nothing.
inline void hold_gl_driver_for_the_process() {
    // Under a loaded Xvfb a connection is now and then refused; SDL then settles for its stand-in driver.
    static constexpr int kTries = 5;
    static const bool held = [] {
        for (int i = 0; i < kTries; ++i) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver != nullptr && std::string_view(driver) != "offscreen" && std::string_view(driver) != "dummy" &&
                SDL_GL_LoadLibrary(nullptr) == 0)
                return true;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        return false; // no display after all: the window's own try says so
    }();
    static_cast<void>(held);
}

} // namespace fieldops::testing
