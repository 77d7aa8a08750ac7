#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The root of a group of widgets: drawn over the screen, or placed in the world like any object.
class Canvas final : public Component {
public:
    bool worldSpace = false;

    static void describe(ClassInfo<Canvas>& c);
};

} // namespace fieldops
