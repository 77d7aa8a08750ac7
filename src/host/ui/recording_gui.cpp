/*
 * Keeps each immediate call as a GuiDraw, in call order, instead of drawing it. Labels and sliders
 * share one list, so a pointer from find_label holds only until the next call or frame.
 */
#include "host/ui/recording_gui.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

void RecordingGui::set_screen_size(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void RecordingGui::label(Rect rect, std::string_view text, const TextStyle& style) {
    GuiDraw d;
    d.kind = GuiDraw::Kind::Label;
    d.rect = rect;
    d.text = text;
    d.style = style;
    draws_.push_back(std::move(d));
}

float RecordingGui::horizontal_slider(Rect rect, float value, float min, float max) {
    // Ordered first because std::clamp needs lo <= hi: min 10, max 0 and value 12 give 10, while
    // the record keeps the caller's order.
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    const auto drag = std::find_if(drags_.begin(), drags_.end(), [&](const Drag& d) { return d.rect == rect; });
    if (drag != drags_.end()) {
        value = drag->value;
        // Erased once taken, so a second drag queued for this rect waits for the next slider drawn
        // there.
        drags_.erase(drag);
    }
    // A slider cannot show a value off its track; a number that is none shows its low end.
    value = std::isnan(value) ? lo : std::clamp(value, lo, hi);
    GuiDraw d;
    d.kind = GuiDraw::Kind::Slider;
    d.rect = rect;
    d.value = value;
    d.min = min;
    d.max = max;
    draws_.push_back(std::move(d));
    return value;
}

const GuiDraw* RecordingGui::find_label(std::string_view text) const {
    for (const GuiDraw& d : draws_)
        if (d.kind == GuiDraw::Kind::Label && d.text == text) return &d;
    return nullptr;
}

} // namespace fieldops
