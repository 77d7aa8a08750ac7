/*
 * Collects SDL events between frames and turns them into one steady input state per frame. handle
 * only records: which controls are down, which went down since the last frame, and how far mouse
 * and wheel moved; pad events pass on to handle_pad. begin_frame merges those records into the
 * state that the queries read, then clears what belongs to a single frame. Cursor requests are
 * only stored when made, and apply_cursor brings the window in line with them at the end of the
 * frame.
 */
#include "host/input/sdl_input.hpp"

#include "host/core/world.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace fieldops {

namespace {

std::optional<Key> mouse_control(Uint8 sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return Key::Mouse0;
    case SDL_BUTTON_RIGHT: return Key::Mouse1;
    case SDL_BUTTON_MIDDLE: return Key::Mouse2;
    default: return std::nullopt;
    }
}

// The enum value is the bit's position in the key sets.
std::size_t bit(Key key) { return static_cast<std::size_t>(key); }

constexpr int kRightTrigger = -1;     // PadControl::sdl_button of the trigger, which SDL calls an axis
constexpr float kAxisFull = 32767.0f; // SDL's value at full deflection

// -1..1 with the dead zone cut out and the rest stretched over the whole range.
float stick(Sint16 raw) {
    // SDL's lowest value, -32768, would come out just below -1 without the clamp.
    const float v = std::clamp(static_cast<float>(raw) / kAxisFull, -1.0f, 1.0f);
    const float past = std::abs(v) - SdlInput::kStickDeadZone;
    // Raw 16384 is about 0.5, which is 0.3 past the dead zone, and 0.3 / 0.8 gives 0.375. Starting
    // from 0 at the edge of the zone avoids a jump as the stick leaves it.
    return past <= 0.0f ? 0.0f : std::copysign(past / (1.0f - SdlInput::kStickDeadZone), v);
}

} // namespace

// A row's index is also its bit in the PadBits sets. A row with a name answers through pad_holds;
// one with a key joins the keyboard's keys in begin_frame.
const std::array<SdlInput::PadControl, SdlInput::kPadControls> SdlInput::kPad = {{
    {.sdl_button = SDL_CONTROLLER_BUTTON_A, .name = "Jump", .key = std::nullopt},
    {.sdl_button = SDL_CONTROLLER_BUTTON_X, .name = "Use", .key = std::nullopt},
    {.sdl_button = kRightTrigger, .name = "Fire", .key = std::nullopt},
    {.sdl_button = SDL_CONTROLLER_BUTTON_START, .name = {}, .key = Key::Escape},
}};

// Scancodes name physical positions, so the result does not change with the keyboard layout.
std::optional<Key> key_from_scancode(int scancode) {
    const auto s = static_cast<SDL_Scancode>(scancode);
    // Letters, digits and function keys each run in order in both tables.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    // SDL puts 0 after 9 while Key puts Digit0 before Digit1, so 0 has its own case below.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    default: return std::nullopt;
    }
}

// If the controller subsystem fails to start, pads_up_ stays false: no pad is opened and the
// destructor does not quit the subsystem.
SdlInput::SdlInput(World& world, InputBindings bindings, SDL_Window* window)
    : world_(&world), window_(window), controls_(std::move(bindings)) {
    // Pads already plugged in arrive as "added" events at the first poll.
    if (window_ != nullptr) pads_up_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInput::~SdlInput() {
    // The desktop keeps no captured pointer after the game.
    if (window_ != nullptr && captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
    // The pad is closed first, while the subsystem it came from is still up.
    if (pad_ != nullptr) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
    if (pads_up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::handle_pad(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // Here "which" is a device index, but in the removed event it is an instance id, hence the
        // lookup below. If opening fails, pad_ stays null and the next pad added is tried.
        if (pads_up_ && pad_ == nullptr) pad_ = SDL_GameControllerOpen(event.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ != nullptr && event.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                                          static_cast<SDL_GameController*>(pad_)))) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
            pad_ = nullptr;
            // Otherwise the last deflection and held buttons would stay in force with the pad
            // gone. pad_pressed_ is kept, so a press just before the unplugging still lasts its
            // one frame.
            sticks_.fill(0.0f);
            pad_now_.reset();
        }
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: set_pad_control(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN); return;
    case SDL_CONTROLLERAXISMOTION:
        switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: sticks_[LeftX] = stick(event.caxis.value); return;
        case SDL_CONTROLLER_AXIS_LEFTY: sticks_[LeftY] = stick(event.caxis.value); return;
        case SDL_CONTROLLER_AXIS_RIGHTX: sticks_[RightX] = stick(event.caxis.value); return;
        case SDL_CONTROLLER_AXIS_RIGHTY: sticks_[RightY] = stick(event.caxis.value); return;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            // 16384 is just over half of full travel and holds the trigger; 16383 does not.
            set_pad_control(kRightTrigger, static_cast<float>(event.caxis.value) / kAxisFull > kTriggerPressed);
            return;
        default: return;
        }
    default: return;
    }
}

void SdlInput::set_pad_control(int sdl_button, bool down) {
    for (std::size_t i = 0; i < kPad.size(); ++i) {
        if (kPad[i].sdl_button != sdl_button) continue;
        // Only the change from up to down is a press. A held trigger keeps sending motion events,
        // and counting each would hold it one frame too long when the last of them comes just
        // before the release.
        if (down && !pad_now_.test(i)) pad_pressed_.set(i);
        pad_now_.set(i, down);
    }
}

// Rows without a name are passed over, so Start answers only as the Escape key.
bool SdlInput::pad_holds(std::string_view name, const PadBits& bits) {
    for (std::size_t i = 0; i < kPad.size(); ++i)
        if (bits.test(i) && !kPad[i].name.empty() && kPad[i].name == name) return true;
    return false;
}

void SdlInput::handle(const SDL_Event& event, bool ui_has_mouse) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const std::optional<Key> key = key_from_scancode(event.key.keysym.scancode);
        if (!key) return;
        const bool down = event.type == SDL_KEYDOWN;
        now_.set(bit(*key), down);
        if (down) pressed_.set(bit(*key));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const std::optional<Key> key = mouse_control(event.button.button);
        if (!key) return;
        if (event.type == SDL_MOUSEBUTTONUP) {
            now_.reset(bit(*key)); // a press the game saw ends however the pointer left
        } else if (!ui_has_mouse) {
            now_.set(bit(*key));
            pressed_.set(bit(*key));
        }
        return;
    }
    case SDL_MOUSEMOTION:
        // Several motion events can arrive within one frame, so they add up.
        motion_x_ += static_cast<float>(event.motion.xrel);
        motion_y_ += static_cast<float>(event.motion.yrel);
        return;
    case SDL_MOUSEWHEEL: {
        // Some systems flip the wheel for "natural" scrolling and say so.
        const float notches = event.wheel.preciseY != 0.0f ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
        wheel_ += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
        return;
    }
    // Mouse buttons live in now_ too and are let go with the keys. pressed_ stays, so a key tapped
    // just before the focus went still counts for one frame.
    case SDL_WINDOWEVENT:
        // Keys let go while another window had the focus never send their release here.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) now_.reset();
        return;
    default: handle_pad(event); return;
    }
}

void SdlInput::begin_frame() {
    controls_.next_frame();
    // Saved before pad_held_ is overwritten: button_down reports a press by comparing the two.
    pad_was_held_ = pad_held_;
    pad_held_ = pad_now_ | pad_pressed_;
    pad_pressed_.reset();
    // For a key pressed and let go since the last frame, now_ is clear but pressed_ is set, so it
    // is held in this frame and gone in the next.
    HeldControls::Keys keys = now_ | pressed_;
    for (std::size_t i = 0; i < kPad.size(); ++i)
        if (kPad[i].key && pad_held_.test(i)) keys.set(bit(*kPad[i].key));
    controls_.set_keys(keys);
    pressed_.reset();
    // Sticks: up is forward, and a look stick's pitch is down positive, as SDL gives it.
    controls_.set_axis(axes::kMoveX, sticks_[LeftX]);
    // SDL's y grows downwards: a stick pushed fully up reads -1 and gives Move Z +1.
    controls_.set_axis(axes::kMoveZ, -sticks_[LeftY]);
    controls_.set_axis(axes::kLookYaw, sticks_[RightX]);
    controls_.set_axis(axes::kLookPitch, sticks_[RightY]);
    // Motion made while the pointer is free is multiplied by 0 here and cleared below, so the view
    // does not jump once the pointer is captured again.
    const float look = captured_ ? kMouseLookPerPixel : 0.0f;
    controls_.set_axis(axes::kMouseX, motion_x_ * look);
    // 20 px upwards arrive as -20 and give 20 * 0.05 = 1.
    controls_.set_axis(axes::kMouseY, -motion_y_ * look);
    controls_.set_axis(axes::kMouseScrollWheel, wheel_ * kWheelPerNotch);
    motion_x_ = motion_y_ = wheel_ = 0.0f;
}

void SdlInput::set_cursor_locked(bool locked) {
    cursor_locked_ = locked;
    // Marks the choice as made by game code, so a scene_changed before the frame ends leaves it
    // alone; end_frame clears the mark.
    cursor_set_ = true;
}

void SdlInput::set_cursor_visible(bool visible) {
    cursor_visible_ = visible;
    cursor_set_ = true;
}

void SdlInput::scene_changed() {
    if (cursor_set_) return; // the scene's own creation hooks chose
    cursor_locked_ = true;
    cursor_visible_ = false;
}

void SdlInput::apply_cursor() {
    const bool capture = cursor_locked_ && world_->clock().time_scale() > 0.0f;
    if (window_ != nullptr) {
        if (capture != captured_) SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
        // A free pointer is shown even when the game asked to hide it, so a frozen game has a
        // cursor for its menu.
        const bool show = cursor_visible_ || !capture;
        if (show != shown_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        shown_ = show;
    }
    // Updated without a window too, since begin_frame scales mouse motion by it.
    captured_ = capture;
}

} // namespace fieldops
