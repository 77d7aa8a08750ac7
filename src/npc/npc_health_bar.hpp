#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class Canvas;
class CharacterHealth;
class Slider;

// An NPC's hit points on a slider in a world-space canvas among its children, the canvas turned toward the
// main camera. The bar is full at the hit points the NPC had when the bar started.
class NpcHealthBar final : public Component {
public:
    Canvas* canvas = nullptr;                   // the first canvas among the children when unset
    Slider* slider = nullptr;                   // the first slider under the canvas when unset
    CharacterHealth* characterHealth = nullptr; // read-only: the one on this object

    static void describe(ClassInfo<NpcHealthBar>& c);

protected:
    void on_start() override;
    void update() override;
};

} // namespace fieldops
