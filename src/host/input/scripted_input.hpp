#pragma once

#include "host/core/frame_service.hpp"
#include "host/input/held_controls.hpp"
#include "host/input/input_bindings.hpp"
#include "host/input/input_layer.hpp"
#include "host/input/input_script.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

class World;

// The input backend of headless runs and tests: plays an input script. At the start of each frame it takes
// the events due (by frame number, or by real seconds since the start), in script order:
// - press / release / tap a key or mouse button by its name ("Escape", "Mouse1"), or a named button
//   ("Use") directly; a tap is down this frame and up the next;
// - axis, move [x, z] (Move X, Move Z) and look [yaw, pitch] (Look Yaw, Look Pitch) set values that stay
//   until the next event for them;
// - click / slider reach a PushButton or Slider by object path as a player would: a hidden, disabled or
//   locked widget ignores them, quietly;
// - pick clicks a scene object by path as the pointer would (pointer_click.hpp), and gui drags the first
//   immediate-mode slider that the object's components draw this frame (Gui::horizontal_slider_for).
// world.install<InputLayer>(in) also gives it its frame moments; install it before the other frame services.
class ScriptedInput final : public InputLayer, public FrameService {
public:
    // Real seconds since the start of the run; by default the world clock's real time.
    using RealClock = std::function<double()>;

    ScriptedInput(World& world, InputScript script, InputBindings bindings = InputBindings::defaults(),
                  RealClock real_time = {});

    bool button_held(std::string_view name) const override { return controls_.button_held(name); }
    bool button_down(std::string_view name) const override { return controls_.button_down(name); }
    // A key-bound axis stays within [-1, 1]; the mouse axes do not.
    float axis(std::string_view name) const override { return controls_.axis(name); }
    bool key_held(Key key) const override { return controls_.key_held(key); }
    bool key_down(Key key) const override { return controls_.key_down(key); }
    bool mouse_held(int button) const override { return controls_.mouse_held(button); }
    bool mouse_down(int button) const override { return controls_.mouse_down(button); }

    bool cursor_locked() const override { return cursor_locked_; }
    void set_cursor_locked(bool locked) override { cursor_locked_ = locked; }
    bool cursor_visible() const override { return cursor_visible_; }
    void set_cursor_visible(bool visible) override { cursor_visible_ = visible; }

    void begin_frame() override;
    // Every event of the script has been played.
    bool finished() const { return played_ == script_.events.size(); }

private:
    bool due(const InputEvent& e) const;
    void apply(const InputEvent& e);

    World* world_;
    InputScript script_;
    HeldControls controls_;
    RealClock real_time_;
    // Event indices in due order, one list per kind of timing, each played from its cursor.
    std::vector<std::size_t> by_frame_;
    std::vector<std::size_t> by_time_;
    std::size_t next_frame_event_ = 0;
    std::size_t next_time_event_ = 0;
    std::size_t played_ = 0;
    std::vector<std::size_t> due_now_;

    std::vector<std::string> tap_releases_; // taps of the last frame, let go at the start of this one
    bool cursor_locked_ = false;
    bool cursor_visible_ = true;
};

} // namespace fieldops
