/*
 * Loads menu scenes into a headless world and checks how labels, buttons and sliders take their
 * fields, accept or refuse input, and raise their events. Scene bindings send those events to a
 * MenuProbe, whose lines in the world's log are the evidence: an expected line shows that an event
 * fired, and an empty log that nothing did. Widgets are driven both through their C++ methods and
 * through the named operations that scene data uses.
 */
#include "host/core/format.hpp"
#include "host/core/scene_object.hpp"
#include "host/ui/canvas.hpp"
#include "host/ui/label.hpp"
#include "host/ui/picture.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"
#include "host/ui/ui_components.hpp"

#include "support/menu_probe.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing::MenuProbe;

// Built on the first call and shared by the worlds of this file. MenuProbe has to be registered
// beside the widgets because the scenes name it as a component and as the target of their events.
const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_ui_components(reg);
        reg.add<MenuProbe>("MenuProbe");
        return reg;
    }();
    return r;
}

struct Menu {
    Menu() {
        // Load problems are reported one by one without stopping, so a broken fixture shows all
        // its messages. The step then gives the scene one frame before a test touches it.
        const LoadResult r = t.load_fixture("scenes/ui_menu.json");
        for (const SourceProblem& p : r.problems) ADD_FAILURE() << p.text;
        t.step();
    }
    // Both the path and the component must exist: neither pointer is checked, so a wrong path
    // crashes the test instead of failing it.
    template <class W> W& widget(std::string_view path) { return *t.world.find_path(path)->get_component<W>(); }

    testing::TestWorld t{registry()};
};

TEST(UiWidgets, SceneFieldsReachTheWidgets) {
    Menu m;
    const Label& title = m.widget<Label>("Canvas/Title");
    EXPECT_EQ(title.text, "Main Menu");
    const TextStyle style = title.style();
    EXPECT_EQ(style.size, 32);
    EXPECT_EQ(style.color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(style.align, TextAlign::Center);
    EXPECT_EQ(style.font_style, FontStyle::Bold);
    EXPECT_FALSE(m.widget<PushButton>("Canvas/Level2Button").interactable);
    EXPECT_EQ(m.widget<Picture>("Canvas/Level2Button").color.a, 0.5f);
    EXPECT_FALSE(m.widget<Canvas>("Canvas").worldSpace);

    const LoadResult bad = m.t.load_text(R"({ "objects": [ { "id": "a", "components": [
        { "type": "Label", "align": "justified" }, { "type": "Label", "fontStyle": "heavy" } ] } ] })");
    // One problem for each bad enum word, so the first does not stop the loader from checking the
    // second component.
    ASSERT_EQ(bad.problems.size(), 2u);
    EXPECT_THAT(bad.problems[0].text, ::testing::HasSubstr("expected one of \"left\", \"center\", \"right\""));
}

TEST(UiWidgets, ClickFiresOnlyOnAnActiveEnabledInteractableButton) {
    Menu m;
    PushButton& locked = m.widget<PushButton>("Canvas/Level2Button");
    PushButton& play = m.widget<PushButton>("Canvas/PlayButton");
    PushButton& hidden = m.widget<PushButton>("Canvas/HiddenButton");

    EXPECT_FALSE(locked.click());
    EXPECT_FALSE(hidden.click());
    play.set_enabled(false);
    EXPECT_FALSE(play.click());
    EXPECT_THAT(m.t.log(), IsEmpty());

    play.set_enabled(true);
    EXPECT_TRUE(play.click());
    EXPECT_EQ(m.widget<Label>("Canvas/Title").text, "Loading"); // SetText bound in the scene

    // SetInteractable from data unlocks it; a hidden parent hides the button again.
    m.t.world.call(locked, *locked.class_desc().op("SetInteractable"), Arg{true});
    EXPECT_TRUE(locked.click());
    m.t.world.find_path("Canvas")->set_active(false);
    EXPECT_FALSE(locked.click());
    EXPECT_THAT(m.t.log(), ElementsAre("note play", "note level2"));
}

TEST(UiWidgets, SliderClampsAndRaisesItsEventOnlyOnChange) {
    Menu m;
    Slider& s = m.widget<Slider>("Canvas/Volume");
    const struct {
        float set;
        float value;
    } steps[] = {
        {0.75f, 0.75f}, // unchanged: silent
        {0.3f, 0.3f},
        {0.3f, 0.3f},
        {5.0f, 1.0f},
        {-2.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, // ignored
    };
    // The silent steps are the repeated value and the NaN. 5 is bounded to 1 and -2 to 0, and
    // since both move the value they are logged as bounded, not as asked.
    for (const auto& step : steps) {
        s.set_value(step.set);
        EXPECT_EQ(s.value, step.value) << step.set;
    }
    EXPECT_THAT(m.t.log(), ElementsAre("volume 0.300", "volume 1.000", "volume 0.000"));

    // A narrower range pulls the value onto it and says so; the op from data goes through the same path.
    m.t.world.log().clear();
    s.set_value(0.8f);
    s.set_max_value(0.5f);
    EXPECT_EQ(s.value, 0.5f);
    // The integer argument reaches a float setter, so the operation converts it: 0 is logged as
    // 0.000.
    m.t.world.call(s, *s.class_desc().op("SetValue"), Arg{std::int32_t{0}});
    EXPECT_THAT(m.t.log(), ElementsAre("volume 0.800", "volume 0.500", "volume 0.000"));

    // A reversed range still bounds the value.
    s.set_min_value(2.0f);
    // The minimum is now 2 and the maximum still 0.5. Asking for 3 ends on 2, the larger of the
    // two ends.
    s.set_value(3.0f);
    EXPECT_EQ(s.value, 2.0f);
}

TEST(UiWidgets, PlayerDragIgnoresAHiddenOrDisabledSlider) {
    Menu m;
    Slider& s = m.widget<Slider>("Canvas/Volume");
    s.set_enabled(false);
    EXPECT_FALSE(s.drag_to(0.1f));
    s.set_enabled(true);
    m.t.world.find_path("Canvas/Volume")->set_active(false);
    EXPECT_FALSE(s.drag_to(0.2f));
    EXPECT_EQ(s.value, 0.75f);
    // Only the player's drag looks at the enabled and active state. A set from code moves the
    // value and raises the event even on an inactive object, and the single log line also shows
    // that both refused drags were silent.
    s.set_value(0.4f); // code still sets it
    EXPECT_THAT(m.t.log(), ElementsAre("volume 0.400"));
}

TEST(UiWidgets, AValuePlacedOffTheTrackIsPutBackQuietly) {
    testing::TestWorld t(registry());
    const LoadResult r = t.load_text(R"({ "objects": [ { "id": "s", "components": [
        { "type": "Slider", "minValue": 1, "maxValue": 3, "value": 7,
          "onValueChanged": [ { "call": "@s/MenuProbe", "method": "Volume" } ] }, { "type": "MenuProbe" } ] } ] })");
    for (const SourceProblem& p : r.problems) ADD_FAILURE() << p.text;
    t.step();
    // 7 lies above the range 1 to 3 and is pulled to 3. The log stays empty even though the event
    // is bound, because correcting a loaded value does not count as a change.
    EXPECT_EQ(t.world.find("s")->get_component<Slider>()->value, 3.0f);
    EXPECT_THAT(t.log(), IsEmpty());
}

TEST(UiWidgets, SkipHelpersPassOverAnUnsetLabel) {
    Menu m;
    Label* none = nullptr;
    // A null label is a valid argument for both helpers, which then do nothing.
    set_text(none, "x");
    set_color(none, Color{});
    Label& title = m.widget<Label>("Canvas/Title");
    set_text(&title, "Time Left = 3");
    set_color(&title, Color{0, 1, 0, 1});
    EXPECT_EQ(title.text, "Time Left = 3");
    EXPECT_EQ(title.color, (Color{0, 1, 0, 1}));
}

} // namespace
} // namespace fieldops
