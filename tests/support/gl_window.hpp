#pragma once

#include "host/platform/sdl_window.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace fieldops::testing {

// Mesa's software driver keeps caches for the life of the display it was loaded for. Closed with each test's
// window, the display would unload the driver with its caches still allocated, which the leak checker reports
// as leaks of unknown code. One hold on SDL's video and GL library for the rest of the process keeps it loaded.
// Where there is no display it holds nothing.
// Whether this process holds the GL driver (and with it the driver's own threads) until it ends.
inline bool& gl_driver_held() {
    static bool held = false;
    return held;
}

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
    gl_driver_held() = held;
}

// Whether a test can open a GL window here; when not, why.
inline bool gl_window_available(std::string& why) {
    hold_gl_driver_for_the_process();
    return SdlWindow::open({.width = 64, .height = 64, .mode = WindowMode::Hidden}, why) != nullptr;
}

// Skips the calling test where no GL window can be opened (a run outside Xvfb).
#define FIELDOPS_SKIP_WITHOUT_GL_WINDOW()                                                                              \
    do {                                                                                                               \
        std::string why_no_window;                                                                                     \
        if (!::fieldops::testing::gl_window_available(why_no_window))                                                  \
            GTEST_SKIP() << "no GL window here: " << why_no_window;                                                    \
    } while (false)

// A hidden window with a current GL context for tests that draw. Where the machine has no display or no GL
// (a run outside Xvfb), the test skips with the reason instead of failing.
class GlWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;  // px
    static constexpr int kHeight = 180; // px

    static void SetUpTestSuite() { hold_gl_driver_for_the_process(); }

    void SetUp() override {
        std::string error;
        window_ = SdlWindow::open(
            {.width = kWidth, .height = kHeight, .mode = WindowMode::Hidden, .swap = SwapInterval::Immediate}, error);
        if (!window_) GTEST_SKIP() << "no GL window here: " << error;
    }
    void TearDown() override { window_.reset(); }

    SdlWindow& window() { return *window_; }

private:
    std::unique_ptr<SdlWindow> window_;
};

} // namespace fieldops::testing
