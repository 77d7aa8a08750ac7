/*
 * Finds the player by following the main camera to its CameraControl and on to playerObj, checking
 * each link before it is followed.
 */
#include "interaction/player_lookup.hpp"

#include "host/core/scene_object.hpp"
#include "host/framework/player_status.hpp"
#include "host/render/camera.hpp"
#include "view/camera_control.hpp"

namespace fieldops {

PlayerStatus* main_player_status(const World& world) {
    const Camera* camera = main_camera(world);
    const CameraControl* control = camera == nullptr ? nullptr : camera->owner().get_component<CameraControl>();
    if (control == nullptr || control->playerObj == nullptr) return nullptr;
    // Still null when playerObj carries no PlayerStatus, so callers must check.
    return control->playerObj->get_component<PlayerStatus>();
}

} // namespace fieldops
