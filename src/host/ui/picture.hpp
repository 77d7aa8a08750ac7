#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// An image on a canvas, tinted by its colour; without a texture, a plain block of the colour. On a canvas laid
// out "free", a size places it as a widget of that many design pixels (a HUD icon); without one it covers.
class Picture final : public Component {
public:
    Color color;
    TextureRef texture;
    Vec2 size{0.0f}; // design px; zero covers its canvas or parent widget

    static void describe(ClassInfo<Picture>& c);

    void set_color(Color value) { color = value; }
};

} // namespace fieldops
