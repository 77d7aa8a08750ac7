// What a player sees, through the whole program: `fieldops --screenshot` in a hidden window.

#include "app/command_line.hpp"
#include "app/game_run.hpp"
#include "host/core/content.hpp"
#include "support/gl_window.hpp"
#include "support/picture.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fieldops {
namespace {

// Enough frames for a level's fade from black to clear.
constexpr const char* kFramesAfterFade = "240";
// Below this spread of brightness (0 to 255) a picture is blank or one colour, give or take its antialiasing.
constexpr double kMinSpread = 12.0;

const std::filesystem::path kBundled = testing::source_dir() / "content";

std::vector<std::string> bundled_scenes() {
    std::string error;
    const std::optional<Content> content = Content::open(kBundled.string(), error);
    return content ? content->build_list() : std::vector<std::string>{};
}

// Screenshot of a scene of a content folder, read back; nothing (and a failure) when the run failed.
std::optional<testing::Picture> screenshot(const std::filesystem::path& content, const std::string& scene,
                                           const char* frames) {
    const auto dir = std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "scene-pictures" / scene;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / (scene + ".png");
    std::string error;
    const std::optional<GameOptions> options =
        parse_game_options({"--content", content.string(), "--scene", scene, "--frames", frames, "--screenshot",
                            file.string(), "--data-dir", (dir / "data").string()},
                           error);
    EXPECT_TRUE(options) << error;
    if (!options) return std::nullopt;
    std::ostringstream out, err;
    const int code = run_game(*options, out, err);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(out.str().find("[runtime]"), std::string::npos) << out.str();
    if (code != 0) return std::nullopt;
    return testing::read_picture(file);
}

class BundledScenePicture : public ::testing::TestWithParam<std::string> {};

TEST_P(BundledScenePicture, IsNotBlankOrOneColour) {
    FIELDOPS_SKIP_WITHOUT_GL_WINDOW();
    const std::optional<testing::Picture> picture = screenshot(kBundled, GetParam(), kFramesAfterFade);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 1280);
    EXPECT_EQ(picture->height(), 720);
    EXPECT_GT(picture->brightness_spread(), kMinSpread);
}

INSTANTIATE_TEST_SUITE_P(Content, BundledScenePicture, ::testing::ValuesIn(bundled_scenes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A camera at eye height looking along +z at three glowing shapes: red ahead, blue to its right, green above.
TEST(ScenePicture, AKnownObjectAppearsWhereTheCameraLooksAtIt) {
    FIELDOPS_SKIP_WITHOUT_GL_WINDOW();
    const std::optional<testing::Picture> picture = screenshot(testing::fixtures_dir() / "pictures", "known", "2");
    ASSERT_TRUE(picture);
    const int cx = picture->width() / 2;
    const int cy = picture->height() / 2;
    // At 6 m under a 60 degree view, the half height of the picture spans 6 tan 30 m: 2.5 m to the side and 2 m
    // up land this many pixels out.
    const double half_span = 6.0 * std::tan(std::numbers::pi / 6.0); // m
    const int side = static_cast<int>(2.5 / half_span * cy);
    const int up = static_cast<int>(2.0 / half_span * cy);
    const struct {
        const char* what;
        int x, y;
        std::array<int, 3> rgb;
    } spots[] = {
        {.what = "the red box ahead, in the middle", .x = cx, .y = cy, .rgb = {255, 0, 0}},
        {.what = "the blue ball on the right", .x = cx + side, .y = cy, .rgb = {0, 0, 255}},
        {.what = "the green box above", .x = cx, .y = cy - up, .rgb = {0, 255, 0}},
        {.what = "the black sky to the left", .x = cx - side, .y = cy, .rgb = {0, 0, 0}},
    };
    for (const auto& s : spots) {
        SCOPED_TRACE(s.what);
        const std::array<int, 3> got = picture->rgb(s.x, s.y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[static_cast<std::size_t>(i)], s.rgb[static_cast<std::size_t>(i)], 8);
    }
}

} // namespace
} // namespace fieldops
