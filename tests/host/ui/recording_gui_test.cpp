/*
 * Draws a small panel through the Gui service and reads back what RecordingGui kept of it. Panel
 * loads one DebugPanel and installs the recorder; a step then runs the panel's on_ui(), and the
 * tests look at the recorded draws or at the index the panel kept. A drag is queued on the
 * recorder before a step and is answered when a slider with the same rect is drawn.
 */
#include "host/core/scene_object.hpp"
#include "host/ui/recording_gui.hpp"

#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace fieldops {
namespace {

using ::testing::SizeIs;

// A debug panel: a subtitle centred near the bottom while `showing`, and a slider picking an index.
class DebugPanel final : public Component {
public:
    bool showing = true;
    float index = 2.0f;
    static void describe(ClassInfo<DebugPanel>& c) { c.field("showing", &DebugPanel::showing); }

protected:
    void on_ui() override {
        Gui& gui = *world().service<Gui>();
        // Drawn before the early return, so the slider is recorded even while the subtitle is
        // hidden. Truncating keeps a whole index: a drag to 4.6 gives 4.
        index = std::trunc(gui.horizontal_slider(Rect{10, 60, 900, 20}, index, 0, 5));
        if (!showing) return;
        TextStyle style;
        style.align = TextAlign::Center;
        style.vertical = TextVAlign::Middle;
        style.size = 18;
        // On 1280x720 this gives x = 640 - 100 = 540 and y = 720 - 100 = 620.
        gui.label(Rect{static_cast<float>(gui.screen_width() / 2 - 100), static_cast<float>(gui.screen_height() - 100),
                       200, 100},
                  "Subtitle", style);
    }
};

struct Panel {
    Panel() {
        EXPECT_TRUE(t.load_text(R"({ "objects": [ { "id": "p", "components": [ { "type": "DebugPanel" } ] } ] })")
                        .problems.empty());
    }
    DebugPanel& panel() { return *t.world.find("p")->get_component<DebugPanel>(); }

    testing::TestWorld t{testing::registry_of<DebugPanel>("DebugPanel")};
    RecordingGui gui;
    // on_ui() uses the service without a null check, so the recorder must be in place before the
    // first step. Declared last, the handle is destroyed first, while recorder and world still
    // exist.
    ServiceHandle installed = t.world.install<Gui>(gui);
};

TEST(RecordingGui, KeepsWhatWasDrawnWhereThisFrameOnly) {
    Panel p;
    p.t.step();
    const GuiDraw* subtitle = p.gui.find_label("Subtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->rect, (Rect{540, 620, 200, 100})); // on the default 1280x720 screen
    EXPECT_EQ(subtitle->style.align, TextAlign::Center);
    EXPECT_EQ(subtitle->style.size, 18);

    p.gui.set_screen_size(800, 600);
    p.t.step();
    ASSERT_THAT(p.gui.draws(), SizeIs(2)); // last frame's calls are gone
    EXPECT_EQ(p.gui.find_label("Subtitle")->rect, (Rect{300, 500, 200, 100}));

    p.panel().showing = false;
    p.t.step();
    EXPECT_EQ(p.gui.find_label("Subtitle"), nullptr);
    EXPECT_EQ(p.gui.draws().front().kind, GuiDraw::Kind::Slider);
}

TEST(RecordingGui, ADragMovesTheSliderAtItsRectOnceWithinItsRange) {
    Panel p;
    p.gui.drag_slider(Rect{10, 60, 900, 20}, 4.6f);
    p.gui.drag_slider(Rect{0, 0, 1, 1}, 1.0f); // no slider there: nothing moves
    p.t.step();
    EXPECT_EQ(p.panel().index, 4.0f);
    // The recorder holds what the slider returned, before the panel truncated it.
    EXPECT_EQ(p.gui.draws().front().value, 4.6f);
    p.t.step();
    EXPECT_EQ(p.panel().index, 4.0f);

    p.gui.drag_slider(Rect{10, 60, 900, 20}, 9.0f);
    p.t.step();
    EXPECT_EQ(p.panel().index, 5.0f);
    // Reversed ends bound it as well, and a value that is not a number shows the low end.
    EXPECT_EQ(p.gui.horizontal_slider(Rect{}, -3.0f, 2.0f, 1.0f), 1.0f);
    EXPECT_EQ(p.gui.horizontal_slider(Rect{}, std::nanf(""), 0.0f, 1.0f), 0.0f);
}

} // namespace
} // namespace fieldops
