#include "host/framework/player_camera.hpp"

#include "host/core/component.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

namespace fieldops {

PlayerCamera* find_player_camera(const Component& from, SceneObject*& camera_object, PlayerCameraSearch& search) {
    if (camera_object == nullptr) {
        const std::uint64_t revision = from.world().structure_revision();
        if (search.searched_at == revision) return nullptr;
        auto* found = dynamic_cast<Component*>(from.owner().scene().first_component_of<PlayerCamera>());
        if (found == nullptr) {
            search.searched_at = revision;
            return nullptr;
        }
        camera_object = &found->owner();
    }
    for (const auto& c : camera_object->components())
        if (auto* camera = dynamic_cast<PlayerCamera*>(c.get())) return camera;
    return nullptr;
}

} // namespace fieldops
