#pragma once

#include "host/ads/ad_broker.hpp"
#include "host/ui/text_style.hpp"

#include <functional>
#include <optional>

namespace fieldops {

class ImguiGui;
class World;

// The desktop game's broker: an interstitial is our own house ad, a panel over the whole window pointing at
// our other games ("more games", the address config.json names), with a close button that works from its
// first frame. The game runs on under it: the panel only takes the mouse while it is up. Like the recording
// broker, it shows at most one per cap interval of real time and drops requests made sooner.
//
// It draws as one of ImguiGui's overlays, inside the gui's own frame, so it adds no frame of its own.
class HouseAdBroker final : public AdBroker {
public:
    using Clock = std::function<double()>; // real seconds, from any fixed origin

    static constexpr double kDefaultCap = 90.0;          // s between two interstitials
    static constexpr const char* kLinkKey = "moreGames"; // the link MoreGames opens too

    // Where the panel's two buttons are on a screen of this size (px).
    struct Buttons {
        Rect link;
        Rect close;
    };
    static Buttons buttons(float screen_width, float screen_height);

    // Without a clock the world's real time is used.
    HouseAdBroker(World& world, ImguiGui& gui, Clock clock = {}, double cap_seconds = kDefaultCap);
    HouseAdBroker(const HouseAdBroker&) = delete;
    HouseAdBroker& operator=(const HouseAdBroker&) = delete;
    ~HouseAdBroker() override;

    void initialize() override { initialized_ = true; }
    void show_interstitial() override;

    bool initialized() const { return initialized_; }
    bool showing() const { return showing_; }
    int shown() const { return shown_; }

private:
    void draw_panel();

    World* world_;
    ImguiGui* gui_;
    Clock clock_;
    double cap_;
    int overlay_ = 0;
    bool initialized_ = false;
    bool showing_ = false;
    int shown_ = 0;
    std::optional<double> last_shown_;
};

} // namespace fieldops
