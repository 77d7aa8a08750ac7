#include "host/ads/recording_ad_broker.hpp"

#include "host/core/world.hpp"

namespace fieldops {

RecordingAdBroker::RecordingAdBroker(World& world, Clock clock, double cap_seconds)
    : world_(&world), clock_(std::move(clock)), cap_(cap_seconds) {
    if (!clock_) clock_ = [w = world_] { return w->clock().real_time(); };
}

void RecordingAdBroker::initialize() { initialized_ = true; }

void RecordingAdBroker::show_interstitial() {
    // A level started on its own (a designer's run, a demo) asks before any menu set the broker up: the
    // set-up is done here, quietly, as a device broker would.
    if (!initialized_) initialize();
    const double now = clock_();
    if (last_shown_ && now - *last_shown_ < cap_) return;
    last_shown_ = now;
    ++shown_;
    world_->trace().event("ad", "interstitial");
}

} // namespace fieldops
