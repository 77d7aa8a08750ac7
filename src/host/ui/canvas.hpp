#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// How a canvas places its widgets (see canvas_layout.hpp): a centred column in scene order, or each where
// its position says.
enum class LayoutMode { Column, Free };

// The root of a group of widgets: drawn over the screen, or placed in the world like any object.
class Canvas final : public Component {
public:
    bool worldSpace = false;
    LayoutMode layout = LayoutMode::Column;

    static void describe(ClassInfo<Canvas>& c);
};

} // namespace fieldops
