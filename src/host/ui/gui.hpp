#pragma once

#include "host/ui/text_style.hpp"

#include <string_view>

namespace fieldops {

// Immediate-mode UI for components' on_ui hooks, reached through world().service<Gui>(). Calls draw for the
// current frame only.
class Gui {
public:
    virtual ~Gui() = default;

    virtual int screen_width() const = 0;  // px
    virtual int screen_height() const = 0; // px

    virtual void label(Rect rect, std::string_view text, const TextStyle& style) = 0;
    // Returns the value after this frame's dragging, within [min, max] (either order).
    virtual float horizontal_slider(Rect rect, float value, float min, float max) = 0;

    void label(Rect rect, std::string_view text) { label(rect, text, TextStyle{}); }
};

} // namespace fieldops
