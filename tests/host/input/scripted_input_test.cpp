/*
 * Plays scripts of input events into a test world and checks what the game sees in each frame. A
 * Scripted holds the world and the input and installs the input as the world's input service; each
 * step then applies the events due in that frame before components update. Events are due by frame
 * number or by real seconds. The first step is frame 0, so a test has to step once more than the
 * number of the last frame it wants to see.
 */
#include "host/core/format.hpp"
#include "host/core/scene_object.hpp"
#include "host/input/scripted_input.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"
#include "host/ui/ui_components.hpp"

#include "support/menu_probe.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;

// Reads "Use" and Escape each frame as game code does: "frame:held,down,escape".
class UseProbe final : public Component {
public:
    static void describe(ClassInfo<UseProbe>&) {}
    // Static, so a test reads it without looking up the component. It outlives the scene, and a
    // test has to clear it before use.
    static std::vector<std::string> seen;

protected:
    void update() override {
        // The service is used without a null check, so the input has to be installed before the
        // first step.
        const InputLayer& in = *world().service<InputLayer>();
        seen.push_back(std::to_string(world().frame()) + ":" + (in.button_held("Use") ? "H" : "-") +
                       (in.button_down("Use") ? "D" : "-") + (in.key_down(Key::Escape) ? "E" : "-"));
    }
};
std::vector<std::string> UseProbe::seen;

using testing::MenuProbe;

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_ui_components(reg);
        reg.add<UseProbe>("UseProbe");
        reg.add<MenuProbe>("MenuProbe");
        return reg;
    }();
    return r;
}

// An event made here is due by frame and has no time; at_time does the reverse.
InputEvent at_frame(long long frame, std::string action, std::string name = {}, std::vector<float> values = {}) {
    return InputEvent{frame, std::nullopt, std::move(action), std::move(name), std::move(values)};
}
InputEvent at_time(double time, std::string action, std::string name = {}, std::vector<float> values = {}) {
    return InputEvent{std::nullopt, time, std::move(action), std::move(name), std::move(values)};
}

// A world playing a script, with the input installed as a run installs it.
struct Scripted {
    explicit Scripted(std::vector<InputEvent> events, double dt = 1.0 / 60.0, ScriptedInput::RealClock clock = {})
        : t(registry(), {"level0"}, testing::fixtures_dir(), dt),
          input(t.world, InputScript{std::move(events)}, InputBindings::defaults(), std::move(clock)) {}
    // The order of the members matters: the world is built first because the input refers to it,
    // and the handle last. They are destroyed in reverse, so the input is taken out of the world
    // before it goes away.
    testing::TestWorld t;
    ScriptedInput input;
    ServiceHandle installed = t.world.install<InputLayer>(input);
};

// The E key and the name "Use" hold the same button. E goes down in frame 4 and "Use" is pressed
// in frame 5 with no new "down"; letting go of E in frame 6 changes nothing, and the button is up
// only in frame 7, when both are released.
TEST(ScriptedInput, ButtonHeldEveryFrameButDownOnlyInTheFirst) {
    UseProbe::seen.clear();
    Scripted s({at_frame(1, "press", "Use"), at_frame(3, "release", "Use"), at_frame(4, "press", "E"),
                at_frame(5, "press", "Use"), at_frame(6, "release", "E"), at_frame(7, "release", "Use"),
                at_frame(7, "press", "Escape")});
    ASSERT_TRUE(s.t.load_text(R"({ "objects": [ { "id": "p", "components": [ { "type": "UseProbe" } ] } ] })")
                    .problems.empty());
    s.t.step(9);
    // E is bound to "Use": holding both keeps it held, and it goes down only once.
    EXPECT_THAT(UseProbe::seen,
                ElementsAre("0:---", "1:HD-", "2:H--", "3:---", "4:HD-", "5:H--", "6:H--", "7:--E", "8:---"));
    // A script is finished once its last event has been played, even if a key it pressed is still
    // held.
    EXPECT_TRUE(s.input.key_held(Key::Escape));
    EXPECT_TRUE(s.input.finished());
}

// A key, a bound button and a mouse button are all tapped in frame 2. Each must be held and down
// in that frame alone, with the release in frame 3 coming by itself.
TEST(ScriptedInput, TapIsDownOneFrameAndUpTheNext) {
    Scripted s({at_frame(2, "tap", "Escape"), at_frame(2, "tap", "Use"), at_frame(2, "tap", "Mouse1")});
    struct Seen {
        bool key_held, key_down, use_down, mouse_held;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (int f = 0; f < 4; ++f) {
        s.t.step();
        seen.push_back({s.input.key_held(Key::Escape), s.input.key_down(Key::Escape), s.input.button_down("Use"),
                        s.input.mouse_held(1)});
    }
    const Seen up{false, false, false, false};
    const Seen down{true, true, true, true};
    EXPECT_EQ(seen, (std::vector<Seen>{up, up, down, up}));
    EXPECT_FALSE(s.input.mouse_held(7)); // no such button
}

// The scripted value and the keys are kept apart and summed when read. In frame 4, 0.25 plus 1 for
// D is cut to 1; in frame 5, A cancels D and 0.25 shows again; in frame 6, A alone gives 0.25 - 1
// = -0.75.
TEST(ScriptedInput, AxesHoldTheirValueUntilChanged) {
    Scripted s({at_frame(1, "axis", "Mouse X", {0.5f}), at_frame(1, "move", "", {0.25f, 1.0f}),
                at_frame(1, "look", "", {-3.0f, 2.0f}), at_frame(3, "axis", "Mouse X", {-4.0f}),
                at_frame(4, "press", "D"), at_frame(5, "press", "A"), at_frame(6, "release", "D")});
    const struct {
        int frame;
        float mouse_x;
        Vec2 move;
    } expected[] = {
        {0, 0.0f, {0, 0}},       {1, 0.5f, {0.25f, 1}},
        {2, 0.5f, {0.25f, 1}},   {3, -4.0f, {0.25f, 1}}, // the mouse axes are not bounded
        {4, -4.0f, {1, 1}},                              // a key adds to the scripted value, within [-1, 1]
        {5, -4.0f, {0.25f, 1}},                          // opposite keys cancel
        {6, -4.0f, {-0.75f, 1}},
    };
    // The frame in a row only labels messages. One step is taken per row, so the table must list
    // every frame from 0 without a gap.
    for (const auto& e : expected) {
        s.t.step();
        EXPECT_EQ(s.input.axis("Mouse X"), e.mouse_x) << "frame " << e.frame;
        EXPECT_EQ(s.input.move(), e.move) << "frame " << e.frame;
        EXPECT_EQ(s.input.look(), Vec2(e.frame == 0 ? 0.0f : -3.0f, e.frame == 0 ? 0.0f : 2.0f));
    }
    EXPECT_EQ(s.input.axis("Mouse Scroll Wheel"), 0.0f);
}

TEST(ScriptedInput, ClickReachesOnlyAnActiveInteractableButton) {
    // The locked level button is clicked first and ignored; the play button then works. Hidden buttons are
    // passed over quietly; a path that leads nowhere says so in one line.
    Scripted s({at_frame(1, "click", "Canvas/Level2Button"), at_frame(2, "click", "Canvas/PlayButton"),
                at_frame(3, "click", "Canvas/HiddenButton"), at_frame(3, "click", "Canvas/Nowhere"),
                at_frame(3, "click", "Canvas/Title"), at_frame(5, "click", "Canvas/Level2Button")});
    ASSERT_TRUE(s.t.load_fixture("scenes/ui_menu.json").problems.empty());
    // Frames 0 to 3 play every click but the last. The title exists but is no button, so clicking
    // it adds no line, unlike the path that leads nowhere.
    s.t.step(4);
    const char* const nowhere = "[runtime] input script: no object \"Canvas/Nowhere\" to click";
    EXPECT_THAT(s.t.log(), ElementsAre("note play", nowhere));
    EXPECT_EQ(s.t.world.frame(), 3u);

    // Unlocked before frame 5, where the script clicks the same button again; the two steps play
    // frames 4 and 5.
    s.t.world.find_path("Canvas/Level2Button")->get_component<PushButton>()->set_interactable(true);
    s.t.step(2);
    EXPECT_THAT(s.t.log(), ElementsAre("note play", nowhere, "note level2"));
}

// The slider already stands at 0.75, so the first event changes nothing and raises none. The
// second 0.3 is quiet for the same reason, 3.0 is cut to the slider's end at 1, and the event
// aimed at a button that has no slider is passed over.
TEST(ScriptedInput, SliderRaisesItsEventOnlyWhenTheValueChanges) {
    Scripted s({at_frame(1, "slider", "Canvas/Volume", {0.75f}), at_frame(2, "slider", "Canvas/Volume", {0.3f}),
                at_frame(3, "slider", "Canvas/Volume", {0.3f}), at_frame(4, "slider", "Canvas/Volume", {3.0f}),
                at_frame(5, "slider", "Canvas/PlayButton", {0.1f})});
    ASSERT_TRUE(s.t.load_fixture("scenes/ui_menu.json").problems.empty());
    s.t.step(6);
    EXPECT_THAT(s.t.log(), ElementsAre("volume 0.300", "volume 1.000"));
    EXPECT_EQ(s.t.world.find_path("Canvas/Volume")->get_component<Slider>()->value, 1.0f);
}

// An event that is not due yet does not hold back those listed after it: the press of P at 0.25 s
// comes first in the script but waits for frame 3, at 0.3 s, while "Use" is handled in frame 1. P
// is released in frame 4, at 0.4 s.
TEST(ScriptedInput, TimedEventsFollowRealSecondsInScriptOrder) {
    // At 0.1 s steps real time reads 0, 0.1, 0.2, ... from frame 0 on.
    Scripted s({at_time(0.25, "press", "P"), at_time(0.1, "release", "Use"), at_frame(1, "press", "Use"),
                at_time(0.4, "release", "P")},
               0.1);
    std::vector<std::string> seen;
    for (int f = 0; f < 5; ++f) {
        s.t.step();
        seen.push_back(std::string(s.input.button_held("Use") ? "U" : "-") + (s.input.key_held(Key::P) ? "P" : "-"));
    }
    // Frame 1 has the release and the press due together: the release is listed first, so "Use" stays held.
    EXPECT_THAT(seen, ElementsAre("--", "U-", "U-", "UP", "U-"));
}

// With a clock passed in, stepping the world does not bring a timed event nearer: three frames at
// a reading of 0 leave it waiting. It is due as soon as the clock reads exactly its time.
TEST(ScriptedInput, TimedEventsReadTheClockItIsGiven) {
    // Declared before the world because the clock refers to it and must be able to read it as long
    // as the input lives.
    double real = 0.0;
    Scripted s({at_time(5.0, "press", "Use")}, 1.0 / 60.0, [&real] { return real; });
    s.t.step(3);
    EXPECT_FALSE(s.input.button_held("Use"));
    EXPECT_FALSE(s.input.finished());
    real = 5.0;
    s.t.step();
    EXPECT_TRUE(s.input.button_down("Use"));
    EXPECT_TRUE(s.input.finished());
}

} // namespace
} // namespace fieldops
