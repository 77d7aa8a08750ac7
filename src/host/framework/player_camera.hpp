#pragma once

#include <cstdint>

namespace fieldops {

class Component;
class PlayerBody;
class SceneObject;

// What the framework reads of, and tells, the player's camera: implemented by the game's camera controller,
// found by the framework in its scene.
class PlayerCamera {
public:
    virtual ~PlayerCamera() = default;

    virtual bool third_person_active() const = 0;
    virtual bool free_rotating() const = 0;     // the toggle is held for free third-person rotation
    virtual float zoom_distance() const = 0;    // target orbit distance
    virtual float current_distance() const = 0; // obstacle correction in use (0 or negative)
    // The lowest and highest pitch the third-person view takes, degrees.
    virtual float pitch_min() const = 0;
    virtual float pitch_max() const = 0;

    // The player moved abruptly (a teleport): the view follows without lag for a moment.
    virtual void set_moving_time(float game_time) = 0;
    virtual void set_view_underwater(bool underwater) = 0;
    // Third person keeps the aim placement unless the toggle is held.
    virtual void set_constant_looking(bool constant) = 0;
    virtual void set_player_body(SceneObject* body_object, PlayerBody* body) = 0;

protected:
    PlayerCamera() = default;
    PlayerCamera(const PlayerCamera&) = default;
    PlayerCamera& operator=(const PlayerCamera&) = default;
};

// The player camera on camera_object; when that is unset, the scene's first one, whose object is then
// remembered there. Keep camera_object in a reflected field, so that it is cleared if the camera goes. A scene
// without a camera is searched again only after something in it was switched on or off.
struct PlayerCameraSearch {
    std::uint64_t searched_at = ~std::uint64_t{0}; // the world's structure revision of the last miss
};
PlayerCamera* find_player_camera(const Component& from, SceneObject*& camera_object, PlayerCameraSearch& search);

} // namespace fieldops
