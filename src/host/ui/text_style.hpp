#pragma once

#include "host/core/math.hpp"

#include <cstdint>
#include <string>

namespace fieldops {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A screen rectangle in pixels, origin at the top left, y down.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// How immediate-mode text is drawn.
struct TextStyle {
    std::int32_t size = 14; // px
    Color color;            // normal-state text colour
    TextAlign align = TextAlign::Left;
    TextVAlign vertical = TextVAlign::Top;
    FontStyle font_style = FontStyle::Normal;
    std::string font; // empty: the default font
    bool operator==(const TextStyle&) const = default;
};

} // namespace fieldops
