#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The player's third-person body: its model is shown while the camera is in third person and hidden in
// first person, where the view sits inside it. It starts hidden, as the view starts in first person.
class PlayerBody final : public Component {
public:
    float tpswitchTime = 0.0f;        // game time third person last ended
    SceneObject* bodyModel = nullptr; // the model's object; unset shows and hides nothing

    void set_visible(bool visible);
    bool visible() const;

    static void describe(ClassInfo<PlayerBody>& c) {
        c.field("tpswitchTime", &PlayerBody::tpswitchTime).field("bodyModel", &PlayerBody::bodyModel);
    }

protected:
    void on_start() override { set_visible(false); }
};

} // namespace fieldops
