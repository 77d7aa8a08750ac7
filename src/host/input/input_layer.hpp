#pragma once

#include "host/core/math.hpp"
#include "host/input/key.hpp"

#include <string_view>

namespace fieldops {

class World;

// The axes the runtime itself feeds. Movement is strafe (x, right positive) and forward (z); look is yaw
// (right positive) and pitch (down positive), as the script's "move" and "look" set them.
namespace axes {
constexpr std::string_view kMouseX = "Mouse X";
constexpr std::string_view kMouseY = "Mouse Y";
constexpr std::string_view kMouseScrollWheel = "Mouse Scroll Wheel";
constexpr std::string_view kMoveX = "Move X";
constexpr std::string_view kMoveZ = "Move Z";
constexpr std::string_view kLookYaw = "Look Yaw";
constexpr std::string_view kLookPitch = "Look Pitch";
} // namespace axes

// The player's input as game code reads it, through world().service<InputLayer>(). State is sampled once at
// the start of each frame, so every hook of a frame sees the same input. Named buttons and axes come from the
// bindings (input.json); keys and mouse buttons are the physical ones.
class InputLayer {
public:
    virtual ~InputLayer() = default;

    // Held: in every frame while down. Down: only in the frame it went down.
    virtual bool button_held(std::string_view name) const = 0;
    virtual bool button_down(std::string_view name) const = 0;
    // 0 for an axis nobody moves.
    virtual float axis(std::string_view name) const = 0;
    virtual bool key_held(Key key) const = 0;
    virtual bool key_down(Key key) const = 0;
    // 0 primary, 1 secondary, 2 middle.
    virtual bool mouse_held(int button) const = 0;
    virtual bool mouse_down(int button) const = 0;

    // Cursor state; a desktop backend applies it to the window.
    virtual bool cursor_locked() const = 0;
    virtual void set_cursor_locked(bool locked) = 0;
    virtual bool cursor_visible() const = 0;
    virtual void set_cursor_visible(bool visible) = 0;

    // [Move X, Move Z] and [Look Yaw, Look Pitch].
    Vec2 move() const { return {axis(axes::kMoveX), axis(axes::kMoveZ)}; }
    Vec2 look() const { return {axis(axes::kLookYaw), axis(axes::kLookPitch)}; }
};

// Reads for components that reach input through their world; false in a run without an input layer.
bool button_held(const World& world, std::string_view name);
bool key_down(const World& world, Key key);

} // namespace fieldops
