#include "host/framework/player_camera.hpp"

#include "host/core/component.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"

namespace fieldops {

PlayerCamera* find_player_camera(const Component& from, SceneObject*& camera_object) {
    if (camera_object == nullptr) {
        auto* found = dynamic_cast<Component*>(from.owner().scene().first_component_of<PlayerCamera>());
        if (found == nullptr) return nullptr;
        camera_object = &found->owner();
    }
    for (const auto& c : camera_object->components())
        if (auto* camera = dynamic_cast<PlayerCamera*>(c.get())) return camera;
    return nullptr;
}

} // namespace fieldops
