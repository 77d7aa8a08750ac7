// The subtitle as a player sees it: `fieldops --screenshot` of a box that fired, in a hidden window.

#include "app/command_line.hpp"
#include "app/game_run.hpp"
#include "support/gl_window.hpp"
#include "support/picture.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

namespace fieldops {
namespace {

constexpr int k_lit = 128; // of 255: brighter than this on the black sky is text

// A crate resting in a box that shows a white subtitle on a black sky.
TEST(SubtitlePicture, TheSubtitleIsDrawnCentredInItsRectangleAtTheBottomOfTheScreen) {
    FIELDOPS_SKIP_WITHOUT_GL_WINDOW();
    const auto dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "story" / "subtitle-picture";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "subtitle.png";
    const auto content = testing::source_dir() / "tests" / "story" / "fixtures" / "subtitle";
    std::string error;
    const std::optional<GameOptions> options =
        parse_game_options({"--content", content.string(), "--scene", "subtitle", "--frames", "5", "--screenshot",
                            file.string(), "--data-dir", (dir / "data").string()},
                           error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out, err;
    ASSERT_EQ(run_game(*options, out, err), 0) << err.str();
    const std::optional<testing::Picture> picture = testing::read_picture(file);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 1280);
    ASSERT_EQ(picture->height(), 720);

    // The bounds of the lit pixels: the text, wherever it was drawn.
    int left = picture->width(), right = -1, top = picture->height(), bottom = -1;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            if (picture->rgb(x, y)[0] > k_lit) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no subtitle drawn";
    // Centred on (640, 670), the middle of the 200 x 100 rectangle at (540, 620); a 30 px line is about that tall.
    EXPECT_NEAR((left + right) / 2.0, 640.0, 3.0);
    EXPECT_NEAR((top + bottom) / 2.0, 670.0, 4.0);
    EXPECT_GT(top, 620);
    EXPECT_LT(bottom, 720);
    EXPECT_GT(right - left, 150) << "a bold 30 px line of 13 letters";
}

} // namespace
} // namespace fieldops
