#pragma once

#include "host/platform/sdl_window.hpp"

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
