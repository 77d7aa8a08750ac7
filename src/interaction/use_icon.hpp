#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// Shows the hand icon while the player stands in this object's trigger volume.
class ShowUseIcon final : public Component {
public:
    SceneObject* handIconObject = nullptr;

    static void describe(ClassInfo<ShowUseIcon>& c) { c.field("handIconObject", &ShowUseIcon::handIconObject); }

protected:
    void on_start() override { deactivate(handIconObject); }
    void on_trigger_enter(Component& other) override;
    void on_trigger_exit(Component& other) override;
};

} // namespace fieldops
