/*
 * Finds the player's camera through its interface and remembers the object, not the component, in
 * the caller's field. A miss stores the world's structure revision, so repeated calls cost no
 * search until that changes.
 */
#include "host/framework/player_camera.hpp"

#include "host/core/component.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/render/camera.hpp"

namespace fieldops {

namespace {

// Returns the Component side of the match, since PlayerCamera has no owner() to reach the object
// by.
Component* camera_on(const SceneObject& object) {
    for (const auto& c : object.components())
        if (dynamic_cast<PlayerCamera*>(c.get()) != nullptr) return c.get();
    return nullptr;
}

} // namespace

PlayerCamera* find_player_camera(const Component& from, SceneObject*& camera_object, PlayerCameraSearch& search) {
    if (camera_object == nullptr) {
        const std::uint64_t revision = from.world().structure_revision();
        if (search.searched_at == revision) return nullptr;
        // The controller on the main camera's object; failing that, the scene's first.
        const Camera* main = main_camera(from.world());
        Component* found = main != nullptr ? camera_on(main->owner()) : nullptr;
        if (found == nullptr) found = dynamic_cast<Component*>(from.owner().scene().first_component_of<PlayerCamera>());
        if (found == nullptr) {
            search.searched_at = revision;
            return nullptr;
        }
        camera_object = &found->owner();
    }
    // A remembered object that carries no PlayerCamera gives null; the scene is not searched
    // instead.
    return dynamic_cast<PlayerCamera*>(camera_on(*camera_object));
}

} // namespace fieldops
