/*
 * Tests SdlPlatform on a real window, with a callback standing where the system would open an
 * address. A key passes through the config look-up and the address check before the callback sees
 * it, and the callback's answer decides what open_address returns. The screen size comes from the
 * window, and quitting goes to the world.
 */
#include "host/platform/sdl_platform.hpp"

#include "host/core/world.hpp"
#include "support/gl_window.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::filesystem::path config_dir() { return testing::fixtures_dir() / "config"; }

class SdlPlatformTest : public testing::GlWindowTest {};

TEST_F(SdlPlatformTest, HandsOnlyCheckedAddressesToTheSystem) {
    testing::TestWorld t(testing::registry_of<>(), {"level0"}, config_dir());
    std::vector<std::string> handed;
    bool system_takes_it = true;
    // Captured by reference: the flag can be flipped later to make the same platform meet a
    // refusing system, and both variables must be declared before the platform so that they
    // outlive it.
    SdlPlatform platform(t.world, window(), [&](const std::string& address) {
        handed.push_back(address);
        return system_takes_it;
    });
    EXPECT_TRUE(platform.open_address("moreGames"));
    // Everything the check refuses, the shell-looking tail and the user name among them, never reaches it.
    for (const char* key : {"plainHttp", "script", "userName", "shellTail", "quote", "nowhere"}) {
        EXPECT_FALSE(platform.open_address(key)) << key;
    }
    EXPECT_THAT(handed, ElementsAre("https://games.example.com/more?from=menu#top"));
    EXPECT_THAT(t.events(), ElementsAre("open https://games.example.com/more?from=menu#top"));

    // A system with no browser says no: one line, and the game goes on.
    system_takes_it = false;
    // Drops whatever the refused keys logged, so that the one line counted next comes from the
    // failed hand-over.
    t.world.log().clear();
    EXPECT_FALSE(platform.open_address("storePage"));
    ASSERT_EQ(t.log().size(), 1u);
    EXPECT_THAT(t.log()[0], StartsWith("[runtime] "));
    EXPECT_THAT(t.log()[0], HasSubstr("https://store.example.com:8443/developer/fieldops"));
}

TEST_F(SdlPlatformTest, TheScreenIsTheWindowAndQuitEndsTheRun) {
    testing::TestWorld t(testing::registry_of<>());
    // No callback is passed, which is harmless here because this test opens no address.
    SdlPlatform platform(t.world, window());
    EXPECT_EQ(platform.screen_size(), window().drawable_size());
    EXPECT_EQ(platform.screen_size(), (ScreenSize{.width = kWidth, .height = kHeight}));
    platform.quit();
    EXPECT_TRUE(t.world.quit_requested());
    EXPECT_THAT(t.events(), ElementsAre("quit"));
}

} // namespace
} // namespace fieldops
