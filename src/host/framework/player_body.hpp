#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/framework/player_camera.hpp"

namespace fieldops {

// The player's third-person body: its model is shown while the camera is in third person and hidden in
// first person, where the view sits inside it. It starts hidden, as the view starts in first person.
class PlayerBody final : public Component {
public:
    float tpswitchTime = 0.0f;        // game time third person last ended
    SceneObject* bodyModel = nullptr; // the model's object; unset shows and hides nothing
    bool constantLooking = false;     // third person keeps aiming where the player looks
    SceneObject* cameraObj = nullptr; // the player's camera; the scene's when unset

    void set_visible(bool visible);
    bool visible() const;

    static void describe(ClassInfo<PlayerBody>& c) {
        c.field("tpswitchTime", &PlayerBody::tpswitchTime)
            .field("bodyModel", &PlayerBody::bodyModel)
            .field("constantLooking", &PlayerBody::constantLooking)
            .field("cameraObj", &PlayerBody::cameraObj);
    }

protected:
    // Tells the scene's player camera about itself, and follows its view mode every frame.
    void on_start() override;
    void late_update() override;

private:
    PlayerCameraSearch camera_search_;
};

} // namespace fieldops
