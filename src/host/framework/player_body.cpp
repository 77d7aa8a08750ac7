/*
 * Matches the body model's visibility to the camera's view mode once a frame, in late_update. The
 * camera is looked up again each time, so one that appears after the start is still followed.
 */
#include "host/framework/player_body.hpp"

#include "host/core/scene_object.hpp"

namespace fieldops {

void PlayerBody::on_start() {
    set_visible(false);
    if (PlayerCamera* camera = find_player_camera(*this, cameraObj, camera_search_))
        camera->set_player_body(&owner(), this);
}

void PlayerBody::late_update() {
    PlayerCamera* camera = find_player_camera(*this, cameraObj, camera_search_);
    if (camera == nullptr) return;
    camera->set_constant_looking(constantLooking);
    set_visible(camera->third_person_active());
}

void PlayerBody::set_visible(bool visible) { set_active(bodyModel, visible); }

bool PlayerBody::visible() const { return bodyModel != nullptr && bodyModel->active_self(); }

} // namespace fieldops
