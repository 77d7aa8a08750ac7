#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_event.hpp"

namespace fieldops {

// A button on a canvas. A player's click fires onClick; a hidden, disabled or locked button ignores it.
class PushButton final : public Component {
public:
    bool interactable = true;
    SceneEvent onClick;

    static void describe(ClassInfo<PushButton>& c);

    // A player's click: fires onClick only when the button is active in the hierarchy, enabled and
    // interactable. Returns whether it fired.
    bool click();
    void set_interactable(bool value) { interactable = value; }

    void SetInteractable(bool value) { interactable = value; }
};

} // namespace fieldops
