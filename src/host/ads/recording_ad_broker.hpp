#pragma once

#include "host/ads/capped_ad_broker.hpp"

#include <utility>

namespace fieldops {

class World;

// The broker of tests and headless runs: an interstitial "shows" as its trace line alone.
class RecordingAdBroker final : public CappedAdBroker {
public:
    explicit RecordingAdBroker(World& world, Clock clock = {}, double cap_seconds = kDefaultCap)
        : CappedAdBroker(world, std::move(clock), cap_seconds) {}
};

} // namespace fieldops
