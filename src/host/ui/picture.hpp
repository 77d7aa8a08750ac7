#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// An image on a canvas, tinted by its colour; without a texture, a plain block of the colour.
class Picture final : public Component {
public:
    Color color;
    TextureRef texture;

    static void describe(ClassInfo<Picture>& c);

    void set_color(Color value) { color = value; }
};

} // namespace fieldops
