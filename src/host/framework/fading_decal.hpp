#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// A pooled impact mark. parentObj is the pooled root it belongs to (its own object unless the scene says
// otherwise); after lifetime seconds shown, the root goes back to the ItemPool.
class FadingDecal final : public Component {
public:
    SceneObject* parentObj = nullptr;
    Transform* parentObjTransform = nullptr;
    float lifetime = 10.0f; // s shown before the mark returns to the pool; 0 keeps it

    // Its root under the pool's object, inactive, ready to be placed again.
    void return_to_pool();

    static void describe(ClassInfo<FadingDecal>& c) {
        c.field("parentObj", &FadingDecal::parentObj)
            .field("parentObjTransform", &FadingDecal::parentObjTransform)
            .field("lifetime", &FadingDecal::lifetime);
    }

protected:
    void on_create() override;
    void on_activate() override;
    void update() override;

private:
    // A mark that was never active has had no creation hook: its root is taken when it is first needed.
    void take_own_root_if_unset();

    float shown_at_ = 0.0f; // s, game time
};

} // namespace fieldops
