#pragma once

namespace fieldops {

// The two calls the game makes to advertising. Neither blocks nor reports back: whether an interstitial is
// shown is the broker's business. Reached with world().service<AdBroker>().
class AdBroker {
public:
    virtual ~AdBroker() = default;
    virtual void initialize() = 0;
    virtual void show_interstitial() = 0;
};

} // namespace fieldops
