/*
 * Describes the UI components' fields and operations to the reflection layer and holds their
 * behaviour. Slider changes by drag, operation or new limit all pass through set_value, the one
 * place that raises onValueChanged. Button clicks and slider drags first test that the component
 * is active and enabled; direct setters do not.
 */
#include "host/core/scene_object.hpp"
#include "host/ui/canvas.hpp"
#include "host/ui/label.hpp"
#include "host/ui/picture.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

void Canvas::describe(ClassInfo<Canvas>& c) {
    c.field("worldSpace", &Canvas::worldSpace)
        .field("layout", &Canvas::layout, {{"column", LayoutMode::Column}, {"free", LayoutMode::Free}});
}

void Label::describe(ClassInfo<Label>& c) {
    c.field("text", &Label::text)
        .field("size", &Label::size)
        .field("color", &Label::color)
        .field("align", &Label::align,
               {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}})
        .field("fontStyle", &Label::fontStyle,
               {{"normal", FontStyle::Normal},
                {"bold", FontStyle::Bold},
                {"italic", FontStyle::Italic},
                {"boldAndItalic", FontStyle::BoldAndItalic}})
        .op("SetText", &Label::SetText);
}

// The vertical alignment and the font keep TextStyle's defaults, as a Label has no field for
// either.
TextStyle Label::style() const {
    TextStyle s;
    s.size = size;
    s.color = color;
    s.align = align;
    s.font_style = fontStyle;
    return s;
}

void set_text(Label* label, std::string_view text) {
    if (label != nullptr) label->set_text(text);
}

void set_color(Label* label, Color color) {
    if (label != nullptr) label->set_color(color);
}

void Picture::describe(ClassInfo<Picture>& c) {
    c.field("color", &Picture::color).field("texture", &Picture::texture).field("size", &Picture::size);
}

void PushButton::describe(ClassInfo<PushButton>& c) {
    c.field("interactable", &PushButton::interactable)
        .field("onClick", &PushButton::onClick)
        .op("SetInteractable", &PushButton::SetInteractable);
}

bool PushButton::click() {
    if (!owner().active_in_hierarchy() || !enabled() || !interactable) return false;
    onClick.fire();
    return true;
}

void Slider::describe(ClassInfo<Slider>& c) {
    c.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("SetValue", &Slider::SetValue);
}

// Sorting the limits lets a reversed track work: minValue 5 and maxValue 1 clamp 7 to 5.
float Slider::clamped(float v) const {
    return std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::set_value(float v) {
    if (std::isnan(v)) return;
    v = clamped(v);
    if (v == value) return;
    // Stored before firing, so a listener reading the slider sees the new value, and one that sets
    // the same value again stops at the test above.
    value = v;
    onValueChanged.fire(Arg{value});
}

void Slider::set_min_value(float v) {
    if (std::isnan(v)) return;
    minValue = v;
    // With value 0.2 on a 0 to 1 track, a new minimum of 0.5 moves it to 0.5 and fires; 0.1
    // changes nothing and stays quiet.
    set_value(value);
}

void Slider::set_max_value(float v) {
    if (std::isnan(v)) return;
    maxValue = v;
    set_value(value);
}

bool Slider::drag_to(float v) {
    if (!owner().active_in_hierarchy() || !enabled()) return false;
    set_value(v);
    // True means the drag was accepted, even if the value stayed where it was.
    return true;
}

} // namespace fieldops
