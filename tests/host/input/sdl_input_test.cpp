#include "host/input/sdl_input.hpp"

#include "support/gl_window.hpp"
#include "support/test_world.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

SDL_Event key_event(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event mouse_button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    return e;
}

SDL_Event motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

SDL_Event wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event pad_button(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event pad_axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

// A world with the desktop input installed as the game installs it, on no window unless one is given.
struct Desktop {
    explicit Desktop(InputBindings bindings = InputBindings::defaults(), SDL_Window* window = nullptr)
        : t(testing::registry_of<>()), input(t.world, std::move(bindings), window) {
        EXPECT_TRUE(t.load_text(R"({ "objects": [] })").problems.empty());
        t.step(); // the scene's first frame captures the pointer, as a level's does
    }
    // The events arrive between frames, as the loop hands them over; then one frame runs.
    void frame(const std::vector<SDL_Event>& events = {}, bool ui_has_mouse = false) {
        for (const SDL_Event& e : events) input.handle(e, ui_has_mouse);
        t.step();
    }
    testing::TestWorld t;
    SdlInput input;
    ServiceHandle installed = t.world.install<InputLayer>(input);
};

// "held,down" of a button after each frame.
std::string state(const InputLayer& in, std::string_view button) {
    return std::string(in.button_held(button) ? "H" : "-") + (in.button_down(button) ? "D" : "-");
}

TEST(SdlInput, KeysDriveTheBoundButtonsDownOnlyInTheirFirstFrame) {
    Desktop d;
    std::vector<std::string> seen;
    const std::vector<std::vector<SDL_Event>> frames = {
        {key_event(SDL_SCANCODE_E, true)},
        {},
        {key_event(SDL_SCANCODE_E, false)},
        // Pressed and let go between two frames: still down for one.
        {key_event(SDL_SCANCODE_E, true), key_event(SDL_SCANCODE_E, false)},
        {},
        // A key the bindings do not name moves nothing but itself.
        {key_event(SDL_SCANCODE_P, true)},
    };
    for (const auto& events : frames) {
        d.frame(events);
        seen.push_back(state(d.input, "Use"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"HD", "H-", "--", "HD", "--", "--"}));
    EXPECT_TRUE(d.input.key_held(Key::P));
    EXPECT_TRUE(d.input.key_down(Key::P));
    d.frame();
    EXPECT_TRUE(d.input.key_held(Key::P));
    EXPECT_FALSE(d.input.key_down(Key::P));
}

TEST(SdlInput, ThePlayersBindingsAreTheOnesRead) {
    InputBindings bindings = InputBindings::defaults();
    bindings.bind_button("Use", {Key::F});
    bindings.bind_axis("Move X", {{Key::L}, {Key::J}});
    Desktop d(bindings);
    d.frame({key_event(SDL_SCANCODE_E, true), key_event(SDL_SCANCODE_L, true)});
    EXPECT_FALSE(d.input.button_held("Use"));
    EXPECT_FLOAT_EQ(d.input.move().x, 1.0f);
    d.frame({key_event(SDL_SCANCODE_F, true), key_event(SDL_SCANCODE_J, true)});
    EXPECT_TRUE(d.input.button_down("Use"));
    EXPECT_FLOAT_EQ(d.input.move().x, 0.0f); // both sides held
    d.frame({key_event(SDL_SCANCODE_L, false)});
    EXPECT_FLOAT_EQ(d.input.move().x, -1.0f);
}

TEST(SdlInput, MovementAndDefaultKeysFollowTheBindingsTable) {
    const struct {
        SDL_Scancode code;
        const char* axis;
        float value;
    } cases[] = {
        {SDL_SCANCODE_W, "Move Z", 1.0f}, {SDL_SCANCODE_UP, "Move Z", 1.0f},    {SDL_SCANCODE_S, "Move Z", -1.0f},
        {SDL_SCANCODE_D, "Move X", 1.0f}, {SDL_SCANCODE_LEFT, "Move X", -1.0f},
    };
    for (const auto& c : cases) {
        Desktop d;
        d.frame({key_event(c.code, true)});
        EXPECT_FLOAT_EQ(d.input.axis(c.axis), c.value) << SDL_GetScancodeName(c.code);
    }
}

TEST(SdlInput, MouseLookMovesOnlyInItsFrameWhileThePointerIsCaptured) {
    Desktop d;
    ASSERT_TRUE(d.input.pointer_captured());
    d.frame({motion(10, 4), motion(10, -8), wheel(2)});
    EXPECT_FLOAT_EQ(d.input.axis("Mouse X"), 20 * SdlInput::kMouseLookPerPixel);
    EXPECT_FLOAT_EQ(d.input.axis("Mouse Y"), 4 * SdlInput::kMouseLookPerPixel); // up is positive
    EXPECT_FLOAT_EQ(d.input.axis("Mouse Scroll Wheel"), 2 * SdlInput::kWheelPerNotch);
    d.frame();
    EXPECT_FLOAT_EQ(d.input.axis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(d.input.axis("Mouse Scroll Wheel"), 0.0f);

    // A free cursor in a menu turns nothing.
    d.input.set_cursor_locked(false);
    d.frame();
    d.frame({motion(50, 50)});
    EXPECT_FLOAT_EQ(d.input.axis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(d.input.axis("Mouse Y"), 0.0f);
}

TEST(SdlInput, AClickTheUiTookNeverFiresButItsReleaseAlwaysLetsGo) {
    Desktop d;
    d.frame({mouse_button(SDL_BUTTON_LEFT, true)}, /*ui_has_mouse=*/true);
    EXPECT_FALSE(d.input.button_held("Fire"));
    EXPECT_FALSE(d.input.mouse_down(0));
    d.frame({mouse_button(SDL_BUTTON_LEFT, false), mouse_button(SDL_BUTTON_RIGHT, true)});
    EXPECT_TRUE(d.input.button_down("Aim"));
    EXPECT_TRUE(d.input.mouse_held(1));
    // Pressed in the game, let go over a panel: released all the same.
    d.frame({mouse_button(SDL_BUTTON_RIGHT, false)}, /*ui_has_mouse=*/true);
    EXPECT_FALSE(d.input.mouse_held(1));
}

TEST(SdlInput, LosingTheFocusLetsGoOfEveryKey) {
    Desktop d;
    d.frame({key_event(SDL_SCANCODE_W, true)});
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    d.frame({focus});
    EXPECT_FLOAT_EQ(d.input.move().y, 0.0f);
}

TEST(SdlInput, ThePointerIsCapturedWhileLockedAndTheGameRuns) {
    Desktop d;
    const struct {
        bool locked;
        float time_scale;
        bool captured;
    } cases[] = {
        {.locked = true, .time_scale = 1.0f, .captured = true},
        {.locked = false, .time_scale = 1.0f, .captured = false},
        {.locked = true, .time_scale = 0.0f, .captured = false}, // paused: the panel must be clickable
        {.locked = true, .time_scale = 0.5f, .captured = true},
    };
    for (const auto& c : cases) {
        d.input.set_cursor_locked(c.locked);
        d.t.world.set_time_scale(c.time_scale);
        d.frame();
        EXPECT_EQ(d.input.pointer_captured(), c.captured) << c.locked << " " << c.time_scale;
    }
}

TEST(SdlInput, EachSceneStartsLockedUnlessItsSetUpFreedTheCursor) {
    Desktop d;
    d.input.set_cursor_locked(false);
    d.input.set_cursor_visible(true);
    d.frame();
    ASSERT_FALSE(d.input.pointer_captured());
    // A level after a menu takes the pointer again.
    ASSERT_TRUE(d.t.load_text(R"({ "objects": [] })", "level").problems.empty());
    EXPECT_TRUE(d.input.cursor_locked());
    EXPECT_FALSE(d.input.cursor_visible());
    // A scene whose creation hooks free it stays free.
    d.frame();
    d.input.set_cursor_locked(false);
    ASSERT_TRUE(d.t.load_text(R"({ "objects": [] })", "menu").problems.empty());
    EXPECT_FALSE(d.input.cursor_locked());
}

TEST(SdlInput, ScancodesNameTheKeysTheGameKnows) {
    const struct {
        SDL_Scancode code;
        std::optional<Key> key;
    } cases[] = {
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_9, Key::Digit9},
        {SDL_SCANCODE_F1, Key::F1},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_TAB, Key::Tab},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_RCTRL, Key::RightControl},
        {SDL_SCANCODE_DOWN, Key::Down},
        {SDL_SCANCODE_KP_ENTER, Key::Return},
        {SDL_SCANCODE_F13, std::nullopt},
        {SDL_SCANCODE_SEMICOLON, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(key_from_scancode(c.code), c.key) << SDL_GetScancodeName(c.code);
}

TEST(SdlInput, APadMovesLooksAndPressesTheNamedButtons) {
    Desktop d;
    d.frame({pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -32768),
             pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, -16384), pad_axis(SDL_CONTROLLER_AXIS_RIGHTY, 3000),
             pad_button(SDL_CONTROLLER_BUTTON_A, true), pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000),
             pad_button(SDL_CONTROLLER_BUTTON_START, true)});
    EXPECT_FLOAT_EQ(d.input.move().x, 1.0f);
    EXPECT_FLOAT_EQ(d.input.move().y, 1.0f); // pushed away from the player: forward
    // Half left, stretched past the dead zone; a resting stick a little off centre looks nowhere.
    EXPECT_NEAR(d.input.look().x, -(0.5f - SdlInput::kStickDeadZone) / (1.0f - SdlInput::kStickDeadZone), 1e-3);
    EXPECT_FLOAT_EQ(d.input.look().y, 0.0f);
    EXPECT_EQ(state(d.input, "Jump"), "HD");
    EXPECT_EQ(state(d.input, "Fire"), "HD");
    EXPECT_TRUE(d.input.key_down(Key::Escape)); // Start pauses as Escape does

    // The keyboard adds to the stick, within the axis's range; a held pad button goes down only once,
    // and one the keyboard already held does not go down again.
    d.frame({key_event(SDL_SCANCODE_A, true), key_event(SDL_SCANCODE_SPACE, true),
             pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1000)});
    EXPECT_FLOAT_EQ(d.input.move().x, 0.0f);
    EXPECT_EQ(state(d.input, "Jump"), "H-");
    EXPECT_EQ(state(d.input, "Fire"), "--");
    EXPECT_FALSE(d.input.key_down(Key::Escape));
    d.frame({pad_button(SDL_CONTROLLER_BUTTON_A, false), pad_button(SDL_CONTROLLER_BUTTON_X, true),
             pad_button(SDL_CONTROLLER_BUTTON_X, false)});
    EXPECT_EQ(state(d.input, "Jump"), "H-"); // Space still holds it
    EXPECT_EQ(state(d.input, "Use"), "HD");  // tapped between two frames: down for one
    d.frame();
    EXPECT_EQ(state(d.input, "Use"), "--");
}

// On a real window the capture is the system's relative mouse mode.
class SdlInputWindowTest : public testing::GlWindowTest {};

TEST_F(SdlInputWindowTest, TheWindowsMouseModeFollowsTheLock) {
    {
        Desktop d(InputBindings::defaults(), window().handle());
        EXPECT_TRUE(SDL_GetRelativeMouseMode());
        d.input.set_cursor_locked(false);
        d.frame();
        EXPECT_FALSE(SDL_GetRelativeMouseMode());
        d.input.set_cursor_locked(true);
        d.frame();
        EXPECT_TRUE(SDL_GetRelativeMouseMode());
    }
    EXPECT_FALSE(SDL_GetRelativeMouseMode()); // the desktop gets its pointer back
}

} // namespace
} // namespace fieldops
