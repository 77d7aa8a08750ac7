#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/ui/text_style.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace fieldops {

// A line of text on a canvas.
class Label final : public Component {
public:
    std::string text;
    std::int32_t size = 14; // px
    Color color;
    TextAlign align = TextAlign::Left;
    FontStyle fontStyle = FontStyle::Normal;

    static void describe(ClassInfo<Label>& c);

    void set_text(std::string_view value) { text = value; }
    void set_color(Color value) { color = value; }
    TextStyle style() const;

    void SetText(std::string value) { text = std::move(value); }
};

// Skip-if-unset helpers: a label the designer left unset is passed over.
void set_text(Label* label, std::string_view text);
void set_color(Label* label, Color color);

} // namespace fieldops
