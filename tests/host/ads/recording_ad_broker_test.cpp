/*
 * Tests the cap on interstitials with a broker that records them as world events instead of
 * drawing anything. Most tests move a clock variable by hand and compare the running count of
 * shown ads; the last one uses the world's own clock and reaches the broker through the installed
 * service.
 */
#include "host/ads/recording_ad_broker.hpp"

#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A broker on a clock the test moves by hand.
struct AdWorld {
    // The lambda keeps a pointer to this object and reads its clock at each call, so an AdWorld
    // has to stay where it was built.
    explicit AdWorld(double cap = RecordingAdBroker::kDefaultCap)
        : t(testing::registry_of<>()), ads(
                                           t.world, [this] { return now; }, cap) {}
    testing::TestWorld t;
    double now = 1000.0;
    RecordingAdBroker ads;
};

// Eight requests give four ads: those at 0, 90, 180 and 500 seconds. 179.9 falls just short of 90
// seconds after the second ad.
TEST(RecordingAdBroker, ShowsAtMostOneInterstitialPerCapInterval) {
    AdWorld w;
    w.ads.initialize();
    std::vector<int> shown_after;
    // Seconds since the first request, and how many have shown after each one.
    for (double at : {0.0, 1.0, 89.9, 90.0, 90.5, 179.9, 180.0, 500.0}) {
        w.now = 1000.0 + at;
        w.ads.show_interstitial();
        shown_after.push_back(w.ads.shown());
    }
    EXPECT_THAT(shown_after, ElementsAre(1, 1, 1, 2, 2, 2, 3, 4));
    EXPECT_THAT(w.t.events(), ElementsAre("ad interstitial", "ad interstitial", "ad interstitial", "ad interstitial"));
    EXPECT_THAT(w.t.log(), IsEmpty()); // dropped ones say nothing
}

// Four seconds after the first ad is too early for a cap of 5; one more second reaches it exactly,
// which is enough.
TEST(RecordingAdBroker, TheCapIsConfigurable) {
    AdWorld w(5.0);
    w.ads.initialize();
    w.ads.show_interstitial();
    w.now += 4.0;
    w.ads.show_interstitial();
    w.now += 1.0;
    w.ads.show_interstitial();
    EXPECT_EQ(w.ads.shown(), 2);
}

// The 100 seconds are longer than the default cap, so the second request can only fail if the late
// setup went wrong.
TEST(RecordingAdBroker, ShowingBeforeInitializeSetsItUpOnceAndShows) {
    AdWorld w;
    w.ads.show_interstitial();
    EXPECT_TRUE(w.ads.initialized());
    w.now += 100.0;
    w.ads.show_interstitial();
    EXPECT_EQ(w.ads.shown(), 2);
    EXPECT_TRUE(w.t.runtime_lines().empty()) << "a level started on its own is no fault";
}

TEST(RecordingAdBroker, DefaultsToTheWorldsRealTime) {
    // A step of 0.25 s is exact in binary, so the sum reaches 90 without rounding error.
    testing::TestWorld t(testing::registry_of<>(), {"level0"}, testing::fixtures_dir(), 0.25);
    RecordingAdBroker ads(t.world);
    const ServiceHandle installed = t.world.install<AdBroker>(ads);
    t.step(); // the first frame measures no time
    t.world.service<AdBroker>()->initialize();
    t.world.service<AdBroker>()->show_interstitial();
    t.step(359); // 89.75 s
    t.world.service<AdBroker>()->show_interstitial();
    // Brings the time from 89.75 to 90.0 s. Frames count from 0, so the 361 steps end on frame
    // 360, as the trace line says.
    t.step();
    t.world.service<AdBroker>()->show_interstitial();
    EXPECT_EQ(ads.shown(), 2);
    EXPECT_EQ(t.trace.back(), "f=360 t=90.000 ad interstitial");
}

} // namespace
} // namespace fieldops
