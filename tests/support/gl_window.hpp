#pragma once

#include "host/platform/sdl_window.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fieldops::testing {

// A hidden window with a current GL context for tests that draw. Where the machine has no display or no GL
// (a run outside Xvfb), the test skips with the reason instead of failing.
class GlWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;  // px
    static constexpr int kHeight = 180; // px

    // Video stays up for the whole test process: the GL driver libraries then stay loaded until exit, so the
    // sanitizer can name them when it reports what they never free (suppressed in tests/lsan.supp).
    static void SetUpTestSuite() {
        static const bool video_up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        (void)video_up;
    }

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
