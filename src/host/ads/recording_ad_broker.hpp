#pragma once

#include "host/ads/ad_broker.hpp"

#include <functional>
#include <optional>

namespace fieldops {

class World;

// The broker of tests and headless runs: an interstitial "shows" as an "ad interstitial" trace line, at most
// one per cap interval of real time; those asked sooner are dropped without a word.
class RecordingAdBroker final : public AdBroker {
public:
    using Clock = std::function<double()>; // real seconds, from any fixed origin

    static constexpr double kDefaultCap = 90.0; // s between two interstitials

    // Without a clock the world's real time is used (fixed steps in headless runs).
    explicit RecordingAdBroker(World& world, Clock clock = {}, double cap_seconds = kDefaultCap);
    RecordingAdBroker(const RecordingAdBroker&) = delete;
    RecordingAdBroker& operator=(const RecordingAdBroker&) = delete;

    void initialize() override;
    void show_interstitial() override;

    bool initialized() const { return initialized_; }
    int shown() const { return shown_; }

private:
    World* world_;
    Clock clock_;
    double cap_;
    bool initialized_ = false;
    int shown_ = 0;
    std::optional<double> last_shown_;
};

} // namespace fieldops
