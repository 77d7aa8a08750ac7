#pragma once

#include "host/core/frame_service.hpp"

#include <array>

union SDL_Event;

namespace fieldops {

class SdlWindow;
class World;

// Feeds the UI library's input from SDL: the desktop loop hands it every event, and at the start of each
// frame it passes on the display size and the frame's real time. Install it before ImguiGui (frame services
// run in install order) and make it after ImguiGui, which owns the library's context.
//
// A press and its release that arrive between two frames still count as a click: the button is seen down for
// one frame and up the next, as a player's fast click on a slow frame must be.
class ImguiInput final : public FrameService {
public:
    // Without a window (tests) the display keeps the size given to set_display_size.
    ImguiInput(World& world, const SdlWindow* window);
    ImguiInput(const ImguiInput&) = delete;
    ImguiInput& operator=(const ImguiInput&) = delete;

    void handle(const SDL_Event& event);
    // Whether the UI is under the cursor or being dragged: the game's own mouse input leaves the click alone.
    // It lets go one frame after the cursor leaves a widget.
    bool wants_mouse() const;
    bool wants_keyboard() const;

    void set_display_size(int width, int height); // px, used when there is no window
    void begin_frame() override;

private:
    static constexpr int kMouseButtons = 5; // left, right, middle, two extra
    World* world_;
    const SdlWindow* window_;
    int width_ = 0;  // px
    int height_ = 0; // px
    std::array<bool, kMouseButtons> held_{};
    std::array<bool, kMouseButtons> pressed_{}; // went down since the last frame began
};

} // namespace fieldops
