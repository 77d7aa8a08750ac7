/*
 * Limits how often interstitials appear, by the time of the last one shown.
 */
#include "host/ads/capped_ad_broker.hpp"

#include "host/core/world.hpp"

#include <utility>

namespace fieldops {

CappedAdBroker::CappedAdBroker(World& world, Clock clock, double cap_seconds)
    : world_(&world), clock_(std::move(clock)), cap_(cap_seconds) {
    if (!clock_) clock_ = [w = world_] { return w->clock().real_time(); };
}

void CappedAdBroker::show_interstitial() {
    if (!initialized_) initialize();
    const double now = clock_();
    // With a cap of 90 and one shown at 100, a request at 150 is dropped and one at 190 shows. A
    // drop leaves the last time unchanged, so repeated asking does not extend the wait.
    if (last_shown_ && now - *last_shown_ < cap_) return;
    last_shown_ = now;
    ++shown_;
    world_->trace().event("ad", "interstitial");
    present();
}

} // namespace fieldops
