#pragma once

#include "host/ads/ad_broker.hpp"

#include <functional>
#include <optional>

namespace fieldops {

class World;

// What our brokers share: an interstitial asked for within the cap of the last one shown is dropped without a
// word; one that shows writes the "ad interstitial" trace line, and the backend says what showing means. A
// level started on its own asks before any menu set the broker up: the set-up is then done quietly.
class CappedAdBroker : public AdBroker {
public:
    using Clock = std::function<double()>; // real seconds, from any fixed origin

    static constexpr double kDefaultCap = 90.0; // s between two interstitials

    void initialize() override { initialized_ = true; }
    void show_interstitial() final;

    bool initialized() const { return initialized_; }
    int shown() const { return shown_; }

protected:
    // Without a clock the world's real time is used (fixed steps in headless runs).
    CappedAdBroker(World& world, Clock clock, double cap_seconds);
    World& world() const { return *world_; }
    // An interstitial the cap let through, after its trace line.
    virtual void present() {}

private:
    World* world_;
    Clock clock_;
    double cap_;
    bool initialized_ = false;
    int shown_ = 0;
    std::optional<double> last_shown_;
};

} // namespace fieldops
