#pragma once

#include "host/core/frame_service.hpp"
#include "host/ui/gui.hpp"

#include <optional>
#include <string>
#include <vector>

namespace fieldops {

// One immediate-mode call of this frame.
struct GuiDraw {
    enum class Kind { Label, Slider };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;                  // labels
    TextStyle style;                   // labels
    float value = 0, min = 0, max = 0; // sliders: the value shown, after dragging
};

// The immediate-mode backend of headless runs and tests: it keeps what was drawn where this frame and
// lets a test drag a slider. world.install<Gui>(g) also gives it its frame moments.
class RecordingGui final : public Gui, public FrameService {
public:
    using Gui::label;

    static constexpr int kDefaultWidth = 1280; // px
    static constexpr int kDefaultHeight = 720; // px

    int screen_width() const override { return width_; }
    int screen_height() const override { return height_; }
    void set_screen_size(int width, int height);

    void label(Rect rect, std::string_view text, const TextStyle& style) override;
    float horizontal_slider(Rect rect, float value, float min, float max) override;

    // The next slider drawn at exactly rect moves to value, once, as a player's drag would.
    void drag_slider(Rect rect, float value) { drags_.push_back({rect, value}); }

    const std::vector<GuiDraw>& draws() const { return draws_; }
    // The first label of this frame whose text is text; null when none.
    const GuiDraw* find_label(std::string_view text) const;

    void begin_frame() override { draws_.clear(); }
    void end_frame() override { drop_untaken_drags(); }

private:
    struct Drag {
        Rect rect;
        float value;
    };
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    std::vector<GuiDraw> draws_;
    std::vector<Drag> drags_;
};

} // namespace fieldops
