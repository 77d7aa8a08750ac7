#pragma once

#include "host/ads/capped_ad_broker.hpp"
#include "host/ui/text_style.hpp"

namespace fieldops {

class ImguiGui;
class World;

// The desktop game's broker: an interstitial is our own house ad, a panel over the whole window pointing at
// our other games ("more games", the address config.json names), with a close button that works from its
// first frame. The game runs on under it: the panel only takes the mouse while it is up. Like the recording
// broker, it shows at most one per cap interval of real time and drops requests made sooner.
//
// It draws as one of ImguiGui's overlays, inside the gui's own frame, so it adds no frame of its own.
class HouseAdBroker final : public CappedAdBroker {
public:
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

    bool showing() const { return showing_; }

private:
    void present() override { showing_ = true; }
    void draw_panel();

    ImguiGui* gui_;
    int overlay_ = 0;
    bool showing_ = false;
};

} // namespace fieldops
