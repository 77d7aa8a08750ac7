/*
 * Checks that write_screenshot saves the current frame as a picture file the right way up and
 * fully opaque, and that a failed write returns false with a one-line error. The frame is painted
 * with plain GL clears in the test window, written out, and read back from disk for comparison.
 */
#include "host/render/screenshot.hpp"

#include "support/gl_window.hpp"
#include "support/picture.hpp"

#include <GLES3/gl3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fieldops {
namespace {

using ::testing::HasSubstr;

// Creates the folder on each call, which does no harm when it is already there.
std::filesystem::path shot_dir() {
    auto dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "screenshot-test";
    std::filesystem::create_directories(dir);
    return dir;
}

class ScreenshotTest : public testing::GlWindowTest {};

TEST_F(ScreenshotTest, TheFileIsTheFrameTopRowFirstAndOpaque) {
    // Red over the top half, blue under it, with alpha left at zero.
    glViewport(0, 0, kWidth, kHeight);
    // The scissor box limits glClear, so two clears with different boxes paint the two halves.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, kHeight / 2, kWidth, kHeight / 2); // GL counts rows from the bottom
    glClearColor(1.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, kWidth, kHeight / 2);
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const auto file = shot_dir() / "halves.png";
    std::string error;
    ASSERT_TRUE(write_screenshot(file, window().drawable_size(), error)) << error;
    const std::optional<testing::Picture> picture = testing::read_picture(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), kWidth);
    EXPECT_EQ(picture->height(), kHeight);
    auto at = [&](int x, int y) { return picture->at(x, y); };
    // The left edge, the middle and the last column are sampled, so a row that is cut short or
    // shifted shows up.
    for (const int x : {0, kWidth / 2, kWidth - 1}) {
        EXPECT_EQ(at(x, 0)[0], 255) << x; // the top row is red
        EXPECT_EQ(at(x, 0)[2], 0) << x;
        EXPECT_EQ(at(x, kHeight - 1)[0], 0) << x; // the bottom row blue
        EXPECT_EQ(at(x, kHeight - 1)[2], 255) << x;
        // The clears left alpha at 0, yet the file must hold 255.
        EXPECT_EQ(at(x, 0)[3], 255) << x;
    }
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsOneLineNamingIt) {
    // shot_dir creates only its own folder, so the parent of this path does not exist and the file
    // cannot be opened.
    const auto file = shot_dir() / "missing-folder" / "shot.png";
    std::string error;
    EXPECT_FALSE(write_screenshot(file, window().drawable_size(), error));
    EXPECT_THAT(error, HasSubstr(file.string()));
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

} // namespace
} // namespace fieldops
