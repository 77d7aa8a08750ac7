#pragma once

#include "host/core/frame_service.hpp"
#include "host/input/held_controls.hpp"
#include "host/input/input_layer.hpp"

#include <array>
#include <bitset>
#include <optional>
#include <string_view>

struct SDL_Window;
union SDL_Event;

namespace fieldops {

class World;

// The input backend of the desktop game: the keyboard and mouse through the same bindings as every other
// backend. The loop hands it each SDL event as it comes (handle); at the start of the next frame it takes
// what happened since, so every hook of a frame sees the same input, a key pressed and let go between two
// frames is still down for one, and the mouse axes hold that frame's movement.
//
// Mouse X and Mouse Y (up positive) move only while the pointer is captured; the wheel moves "Mouse Scroll
// Wheel". The cursor follows the layer: captured (relative mouse mode) while locked, except while the game
// is frozen (time scale 0: a pause or a level's end panel), so that a menu can always be clicked. Each scene
// starts locked, as a level wants it, unless its own set-up already said otherwise; the menus' components
// free it.
//
// A game controller plays too: the left stick moves (Move X, Move Z), the right stick looks (Look Yaw, Look
// Pitch, as the look of an input script), A is "Jump", X is "Use", the right trigger "Fire" and Start the
// Escape key. The first pad plugged in is the one read.
// world.install<InputLayer>(in) also gives it its frame moments; install it before the other frame services.
class SdlInput final : public InputLayer, public FrameService {
public:
    // Look units per pixel of mouse motion: 0.2 degrees at the look controller's sensitivity of 4, so a
    // sweep across a 1280-pixel screen turns about 250 degrees.
    static constexpr float kMouseLookPerPixel = 0.05f;
    // "Mouse Scroll Wheel" units per notch: half a metre of third-person zoom.
    static constexpr float kWheelPerNotch = 0.1f;

    // Stick travel that counts as centred, of full deflection: worn sticks rest a little off centre.
    static constexpr float kStickDeadZone = 0.2f;
    // Trigger travel beyond which a trigger counts as a held button, of full travel.
    static constexpr float kTriggerPressed = 0.5f;

    // window: the one whose pointer is captured, and the desktop's game controllers opened; null keeps the
    // cursor state without touching a window and opens no device (events still count).
    SdlInput(World& world, InputBindings bindings, SDL_Window* window);
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() override;

    // One event from the queue. ui_has_mouse: the UI took the pointer (it is over a widget), so a click
    // there is the UI's and never the game's mouse button.
    void handle(const SDL_Event& event, bool ui_has_mouse = false);

    bool button_held(std::string_view name) const override {
        return controls_.button_held(name) || pad_holds(name, pad_held_);
    }
    bool button_down(std::string_view name) const override {
        return button_held(name) && !controls_.button_was_held(name) && !pad_holds(name, pad_was_held_);
    }
    float axis(std::string_view name) const override { return controls_.axis(name); }
    bool key_held(Key key) const override { return controls_.key_held(key); }
    bool key_down(Key key) const override { return controls_.key_down(key); }
    bool mouse_held(int button) const override { return controls_.mouse_held(button); }
    bool mouse_down(int button) const override { return controls_.mouse_down(button); }

    bool cursor_locked() const override { return cursor_locked_; }
    void set_cursor_locked(bool locked) override;
    bool cursor_visible() const override { return cursor_visible_; }
    void set_cursor_visible(bool visible) override;
    // Whether the pointer is captured now: locked and the game not frozen.
    bool pointer_captured() const { return captured_; }

    void begin_frame() override;
    void end_frame() override {
        apply_cursor();
        cursor_set_ = false;
    }
    void scene_changed() override;

    // The named buttons and the key a controller's buttons hold, one row per control.
    static constexpr int kPadControls = 4;
    struct PadControl {
        int sdl_button = -1;        // an SDL_GameControllerButton, or -1 for the right trigger
        std::string_view name = {}; // a named button, or empty for key
        std::optional<Key> key = {};
    };
    static const std::array<PadControl, kPadControls> kPad;

private:
    using PadBits = std::bitset<kPadControls>;
    enum PadAxis { LeftX, LeftY, RightX, RightY, PadAxes };

    void apply_cursor();
    void handle_pad(const SDL_Event& event);
    void set_pad_control(int sdl_button, bool down);
    static bool pad_holds(std::string_view name, const PadBits& bits);

    World* world_;
    SDL_Window* window_;
    HeldControls controls_;
    HeldControls::Keys now_;     // what the events say is held
    HeldControls::Keys pressed_; // went down since the last frame, even if already let go
    float motion_x_ = 0.0f;      // px since the last frame, right positive
    float motion_y_ = 0.0f;      // px since the last frame, down positive (as SDL gives it)
    float wheel_ = 0.0f;         // notches since the last frame, away from the player positive
    bool cursor_locked_ = true;
    bool cursor_visible_ = false;
    bool cursor_set_ = false; // by game code since the last frame ended
    bool captured_ = false;
    bool shown_ = true; // the system cursor, as last applied

    bool pads_up_ = false;                // the controller subsystem is ours to close
    void* pad_ = nullptr;                 // SDL_GameController: the one read, when plugged in
    std::array<float, PadAxes> sticks_{}; // -1..1, past the dead zone, SDL's sense (y down)
    PadBits pad_now_;
    PadBits pad_pressed_; // went down since the last frame
    PadBits pad_held_;
    PadBits pad_was_held_;
};

// The control an SDL scancode is, for the keys the game can name; nothing for the rest.
std::optional<Key> key_from_scancode(int scancode);

} // namespace fieldops
