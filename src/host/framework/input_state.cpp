/*
 * Samples the InputLayer service into plain fields at most once a frame, so that the components of
 * a rig share one reading. They find the state with of_rig() and pass it to read(), which calls
 * refresh() before it copies out move, look and look rate. When there is no state, read() takes
 * the same three values straight from the layer.
 */
#include "host/framework/input_state.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"

namespace fieldops {

namespace {

// Look stick and mouse together, in look units for this frame; pitch up positive (the stick's is down).
Vec2 look_of(const InputLayer& input, float real_dt, float stick_rate) {
    // The mouse axis is added as it stands, while the stick is a deflection that needs a rate and
    // a time: at a rate of 100, a half-pushed stick over 0.02 s adds 0.5 * 100 * 0.02 = 1 look
    // unit.
    const Vec2 stick = input.look();
    return {input.axis(axes::kMouseX) + stick.x * stick_rate * real_dt,
            input.axis(axes::kMouseY) - stick.y * stick_rate * real_dt};
}

// A look of 2 units over 0.02 s is 100 per second; a frame of no real time gives zero instead of a
// division by zero.
Vec2 per_second(Vec2 look, float real_dt) { return real_dt > 0.0f ? look / real_dt : Vec2(0.0f); }

} // namespace

void InputState::describe(ClassInfo<InputState>& c) {
    c.field("moveX", &InputState::moveX)
        .field("moveY", &InputState::moveY)
        .field("lookX", &InputState::lookX)
        .field("lookY", &InputState::lookY)
        .field("toggleCameraDown", &InputState::toggleCameraDown)
        .field("toggleCameraHold", &InputState::toggleCameraHold)
        .field("fireHold", &InputState::fireHold)
        .field("grenadeHold", &InputState::grenadeHold)
        .field("meleePress", &InputState::meleePress)
        .field("zoomHold", &InputState::zoomHold)
        .field("jumpPress", &InputState::jumpPress)
        .field("sprintHold", &InputState::sprintHold)
        .field("crouchPress", &InputState::crouchPress)
        .field("pronePress", &InputState::pronePress)
        .field("leanLeftHold", &InputState::leanLeftHold)
        .field("leanRightHold", &InputState::leanRightHold)
        .field("usePress", &InputState::usePress)
        .field("reloadPress", &InputState::reloadPress)
        .field("selectNextPress", &InputState::selectNextPress)
        .field("firePress", &InputState::firePress)
        .field("zoomPress", &InputState::zoomPress)
        .field("grenadePress", &InputState::grenadePress)
        .field("jumpHold", &InputState::jumpHold)
        .field("crouchHold", &InputState::crouchHold)
        .field("useHold", &InputState::useHold)
        .field("lookStickRate", &InputState::lookStickRate);
}

void InputState::refresh() {
    // A state that is switched off is not sampled, so a call through read() cannot undo the
    // clearing done in on_deactivate().
    if (!active_and_enabled()) return;
    // has_read_ marks the very first read, when read_frame_ could match the current frame by
    // chance. Both are set before the layer is looked up, so a frame without a layer counts as
    // read too.
    if (has_read_ && read_frame_ == world().frame()) return;
    has_read_ = true;
    read_frame_ = world().frame();

    const InputLayer* input = world().service<InputLayer>();
    if (input == nullptr) {
        clear();
        return;
    }
    // Unscaled time keeps the look at the same speed when the time scale slows the game.
    const float real_dt = clock().unscaled_frame_time();
    const Vec2 move = input->move();
    moveX = move.x;
    moveY = move.y;
    const Vec2 look = look_of(*input, real_dt, lookStickRate);
    lookX = look.x;
    lookY = look.y;
    look_rate_ = per_second(look, real_dt);

    auto held = [&](std::string_view name) { return input->button_held(name); };
    auto down = [&](std::string_view name) { return input->button_down(name); };
    toggleCameraDown = down("ToggleCamera");
    toggleCameraHold = held("ToggleCamera");
    fireHold = held("Fire");
    firePress = down("Fire");
    grenadeHold = held("Grenade");
    grenadePress = down("Grenade");
    meleePress = down("Melee");
    zoomHold = held("Zoom");
    zoomPress = down("Zoom");
    jumpPress = down("Jump");
    jumpHold = held("Jump");
    sprintHold = held("Sprint");
    crouchPress = down("Crouch");
    crouchHold = held("Crouch");
    pronePress = down("Prone");
    leanLeftHold = held("LeanLeft");
    leanRightHold = held("LeanRight");
    usePress = down("Use");
    useHold = held("Use");
    reloadPress = down("Reload");
    selectNextPress = down("SelectNext");
}

void InputState::on_deactivate() { clear(); }

// Leaves has_read_ and read_frame_ alone: a state switched off and on again within a frame it has
// already read stays at zero until the next frame.
void InputState::clear() {
    moveX = moveY = lookX = lookY = 0.0f;
    look_rate_ = Vec2(0.0f);
    toggleCameraDown = toggleCameraHold = fireHold = grenadeHold = meleePress = zoomHold = jumpPress = false;
    sprintHold = crouchPress = pronePress = leanLeftHold = leanRightHold = usePress = reloadPress = false;
    selectNextPress = firePress = zoomPress = grenadePress = jumpHold = crouchHold = useHold = false;
}

InputState* InputState::of_rig(const SceneObject& from) {
    if (InputState* s = from.get_component_in_parent<InputState>()) return s;
    // The tag search finds active objects only, so an inactive player gives null here and read()
    // falls back to the layer.
    const SceneObject* player = from.world().find_with_tag("Player");
    return player != nullptr ? player->get_component<InputState>() : nullptr;
}

RigInput InputState::read(InputState* state, const World& world) {
    // A state that exists but is switched off gives its cleared zeros; the fallback below is for a
    // null state only.
    if (state != nullptr) {
        state->refresh();
        return {{state->moveX, state->moveY}, {state->lookX, state->lookY}, state->look_rate_};
    }
    const InputLayer* input = world.service<InputLayer>();
    if (input == nullptr) return {};
    const float real_dt = world.clock().unscaled_frame_time();
    // With no component to supply lookStickRate, the class constant stands in for it.
    const Vec2 look = look_of(*input, real_dt, InputState::k_look_stick_rate);
    return {input->move(), look, per_second(look, real_dt)};
}

} // namespace fieldops
