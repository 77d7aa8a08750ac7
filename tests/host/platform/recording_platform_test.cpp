/*
 * Drives RecordingPlatform inside a TestWorld. A link is asked for by its key, looked up in the
 * config directory the world was given, and checked; a good one becomes an "open" event, while a
 * refused one becomes a runtime log line. The config is read while the platform is being
 * constructed, so the world has to exist first and config problems can be read from its log
 * straight afterwards. Quitting and the screen size go through the same platform, and the address
 * check is also tested alone, without a world.
 */
#include "host/platform/recording_platform.hpp"

#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::filesystem::path config_dir() { return testing::fixtures_dir() / "config"; }

TEST(RecordingPlatform, OpensOnlyAbsoluteHttpsAddressesWithAHost) {
    testing::TestWorld t(testing::registry_of<>(), {"level0"}, config_dir());
    RecordingPlatform platform(t.world);
    // A link that will be refused is not a config problem: the log stays empty until open_address
    // is called.
    ASSERT_THAT(t.log(), IsEmpty());

    EXPECT_TRUE(platform.open_address("moreGames"));
    EXPECT_TRUE(platform.open_address("storePage"));
    EXPECT_THAT(t.events(), ElementsAre("open https://games.example.com/more?from=menu#top",
                                        "open https://store.example.com:8443/developer/fieldops"));

    for (const char* key : {"plainHttp", "script", "relative", "noHost", "spaceInHost", "userName", "shellTail",
                            "quote", "emptyLabel", "badPort", "nowhere"}) {
        SCOPED_TRACE(key);
        // Emptied for each key, so the count of one below belongs to this refusal and not to
        // earlier ones.
        t.world.log().clear();
        EXPECT_FALSE(platform.open_address(key));
        ASSERT_EQ(t.log().size(), 1u);
        EXPECT_THAT(t.log()[0], StartsWith("[runtime] "));
        EXPECT_THAT(t.log()[0], HasSubstr(std::string("\"") + key + "\""));
    }
    // Still two after all the refusals: a refused link leaves neither an event nor an entry in
    // opened().
    EXPECT_EQ(t.trace.size(), 2u);
    EXPECT_EQ(platform.opened().size(), 2u);
}

TEST(RecordingPlatform, AddressChecks) {
    struct Case {
        const char* address;
        bool openable;
    };
    // The scheme matches in either case, and a port needs digits and a possible value: 443 passes,
    // while a bare colon and 123456, above the limit of 65535, do not. Bytes outside printable
    // ASCII are refused raw, but a percent escape such as %20 is accepted.
    const Case cases[] = {
        {"https://a.example", true},
        {"HTTPS://A.EXAMPLE/Path", true},
        {"https://a.example:443", true},
        {"https://a.example/%20spaced?q=a+b", true},
        {"https://", false},
        {"https:a.example", false},
        {"ftp://a.example", false},
        {"https://a.example:", false},
        {"https://a.example:123456", false},
        {"https://-a.example", false},
        {"https://.a.example", false},
        {"https://[::1]/", false},
        {"https://a.example/\ttab", false},
        {"https://a.example/\xC3\xA9", false},
        {"https://a.example/`id`", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_openable_address(c.address), c.openable) << c.address;
}

TEST(RecordingPlatform, ConfigProblemsAreReportedWithTheirPlace) {
    {
        testing::TestWorld t(testing::registry_of<>(), {"level0"}, config_dir() / "broken");
        RecordingPlatform platform(t.world);
        ASSERT_EQ(t.log().size(), 1u);
        // Only the file and line are pinned here; the text after them is left open.
        EXPECT_THAT(t.log()[0], StartsWith("[runtime] " + (config_dir() / "broken" / "config.json").string() + ":4:"));
        EXPECT_FALSE(platform.open_address("moreGames")); // nothing of a damaged file is used
    }
    {
        testing::TestWorld t(testing::registry_of<>(), {"level0"}, config_dir() / "mistyped");
        RecordingPlatform platform(t.world);
        ASSERT_EQ(t.log().size(), 1u);
        EXPECT_EQ(t.log()[0], "[runtime] " + (config_dir() / "mistyped" / "config.json").string() +
                                  ":4:18: link \"storePage\" expected an address, got 42");
        EXPECT_TRUE(platform.open_address("moreGames")); // the good links still work
    }
    {
        testing::TestWorld t(testing::registry_of<>()); // the fixtures have no config.json: no links, no noise
        RecordingPlatform platform(t.world);
        EXPECT_THAT(t.log(), IsEmpty());
        EXPECT_FALSE(platform.open_address("moreGames"));
    }
}

TEST(RecordingPlatform, QuitEndsTheRunOnce) {
    testing::TestWorld t(testing::registry_of<>());
    RecordingPlatform platform(t.world);
    // The handle must stay alive while the service is used, as dropping it withdraws the platform
    // from the world.
    const ServiceHandle installed = t.world.install<Platform>(platform);
    t.world.service<Platform>()->quit();
    // The second call adds no event, which the single "quit" below proves.
    t.world.service<Platform>()->quit();
    EXPECT_TRUE(t.world.quit_requested());
    EXPECT_THAT(t.events(), ElementsAre("quit"));
}

TEST(RecordingPlatform, ScreenSizeIsASettingWithAHeadlessDefault) {
    testing::TestWorld t(testing::registry_of<>());
    RecordingPlatform platform(t.world);
    EXPECT_EQ(platform.screen_size(), (ScreenSize{1280, 720}));
    platform.set_screen_size({1920, 1080});
    EXPECT_EQ(platform.screen_size(), (ScreenSize{1920, 1080}));
    // Each side is raised to at least 1 separately, so 0 and -5 both become 1.
    platform.set_screen_size({0, -5});
    EXPECT_EQ(platform.screen_size(), (ScreenSize{1, 1}));
}

} // namespace
} // namespace fieldops
