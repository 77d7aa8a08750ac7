/*
 * Checks the rectangles, order and flags that CanvasLayout gives a canvas's widgets, with no
 * drawing involved. Most tests build a LaidOut, which loads scene text into a TestWorld, steps it
 * once and lays the canvas out into items; the assertions then read that list. The order of the
 * list matters as much as its rectangles, since later items lie over earlier ones. A change made
 * to the world afterwards shows only once lay_out() has run again, and that run makes earlier
 * pointers and references into items stale.
 */
#include "host/core/scene_object.hpp"
#include "host/ui/canvas.hpp"
#include "host/ui/canvas_layout.hpp"
#include "host/ui/label.hpp"
#include "host/ui/push_button.hpp"

#include "host/ui/probed_menus.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

// A scene's canvas laid out on a screen of the given size, as the desktop UI does each frame.
struct LaidOut {
    LaidOut(const std::string& json, float width, float height) : w(width), h(height) {
        const LoadResult r = t.load_text(json);
        // Reported with ADD_FAILURE because gtest's fatal assertions cannot be used in a
        // constructor; the layout still goes ahead.
        for (const SourceProblem& p : r.problems) ADD_FAILURE() << p.text;
        t.step();
        lay_out();
    }
    // The scene must have a root object with the id Canvas and a Canvas component on it, as both
    // lookups are dereferenced at once.
    void lay_out() {
        items.clear();
        Canvas& canvas = *t.world.find_path("Canvas")->get_component<Canvas>();
        CanvasLayout::lay_out(canvas, {.area = {0, 0, w, h}, .scale = CanvasLayout::screen_scale(w, h)}, items);
    }
    // Searches Text items only, so a button's caption is not found here although its item has a
    // label too. The first exact match wins. With no match the test fails but still gets the first
    // item, so the list must not be empty.
    const UiItem& text(std::string_view s) const {
        for (const UiItem& i : items)
            if (i.kind == UiItem::Kind::Text && i.label->text == s) return i;
        ADD_FAILURE() << "no text " << s;
        return items.front();
    }
    // The pointers lead into items and keep its order, so adding 1 to one of them gives the next
    // item laid out, of whatever kind.
    std::vector<const UiItem*> of(UiItem::Kind kind) const {
        std::vector<const UiItem*> out;
        for (const UiItem& i : items)
            if (i.kind == kind) out.push_back(&i);
        return out;
    }
    // Edges count as inside: a rectangle ending exactly at w or h passes.
    bool inside(Rect r) const { return r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h; }

    testing::TestWorld t{testing::ui_registry()};
    float w, h;
    std::vector<UiItem> items;
};

float centre_y(Rect r) { return r.y + r.height * 0.5f; }

TEST(CanvasLayout, Level0ReadsAsAMenuOnLargeAndSmallScreens) {
    struct Screen {
        float width, height;
    };
    // A wide screen at the design size, the same shape at half size, and one taller than it is
    // wide.
    for (const Screen s : {Screen{1280, 720}, Screen{640, 360}, Screen{800, 1280}}) {
        SCOPED_TRACE(::testing::PrintToString(s.width) + "x" + ::testing::PrintToString(s.height));
        LaidOut m(testing::probed_canvas("level0"), s.width, s.height);
        const std::vector<const UiItem*> buttons = m.of(UiItem::Kind::Button);
        // Fatal on purpose: the loop below indexes four captions by button number.
        ASSERT_EQ(buttons.size(), 4u);
        const UiItem& title = m.text("FIELD OPS");
        EXPECT_TRUE(m.inside(title.rect));
        EXPECT_NEAR(title.rect.x + title.rect.width * 0.5f, s.width * 0.5f, 1.0f); // centred
        EXPECT_LE(title.rect.y + title.rect.height, buttons[0]->rect.y);
        // Buttons in scene order down the screen, each showing its label's text, all on the screen.
        const char* captions[] = {"Play", "More games on the store", "More games", "Quit"};
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_TRUE(m.inside(buttons[i]->rect)) << captions[i];
            ASSERT_NE(buttons[i]->label, nullptr);
            EXPECT_EQ(buttons[i]->label->text, captions[i]);
            if (i > 0) {
                // Neighbours may touch but not overlap.
                EXPECT_GE(buttons[i]->rect.y, buttons[i - 1]->rect.y + buttons[i - 1]->rect.height);
            }
        }
        // The music label sits before its slider on one row, between Play and the store button.
        const std::vector<const UiItem*> sliders = m.of(UiItem::Kind::Slider);
        ASSERT_EQ(sliders.size(), 1u);
        const UiItem& music = m.text("Music");
        EXPECT_NEAR(centre_y(music.rect), centre_y(sliders[0]->rect), 1.0f);
        EXPECT_LE(music.rect.x + music.rect.width, sliders[0]->rect.x + 0.5f);
        EXPECT_GT(sliders[0]->rect.y, buttons[0]->rect.y);
        EXPECT_LT(sliders[0]->rect.y, buttons[1]->rect.y);
        // Text grows with the screen, from the designer's size at 1280x720.
        EXPECT_NEAR(title.font_size, 64.0f * std::min(1.0f, std::min(s.width / 1280, s.height / 720)), 0.5f);
    }
}

TEST(CanvasLayout, MissionMenuShowsItsBackdropLocksAndOnlyTheActivePage) {
    LaidOut m(testing::probed_canvas("MenuLevel"), 1280, 720);
    // The slide's picture lies behind everything, the title included.
    ASSERT_FALSE(m.items.empty());
    EXPECT_EQ(m.items.front().kind, UiItem::Kind::Fill);
    EXPECT_EQ(m.items.front().rect, (Rect{0, 0, 1280, 720}));
    // Page 1's eight buttons (six missions, more, back); page 2 is inactive and takes no room.
    const std::vector<const UiItem*> buttons = m.of(UiItem::Kind::Button);
    ASSERT_EQ(buttons.size(), 8u);
    EXPECT_EQ(buttons[1]->label->text, "2  Depot");
    EXPECT_FALSE(buttons[1]->button->interactable);
    // A locked mission wears its lock picture over exactly its own rect, right after it; the open one
    // (its lock disabled) none.
    EXPECT_EQ((buttons[0] + 1)->kind, UiItem::Kind::Button);
    for (const UiItem* b : {buttons[1], buttons[2]}) {
        // b points into items, so b + 1 is the item laid out right after this button, not the next
        // button.
        const UiItem& lock = *(b + 1);
        EXPECT_EQ(lock.kind, UiItem::Kind::Fill);
        EXPECT_EQ(lock.rect, b->rect);
        // The lock must not act as a cover the way an open panel does; the button beneath it is
        // already not interactable.
        EXPECT_FALSE(lock.shields);
    }
    for (const UiItem* b : buttons) EXPECT_TRUE(m.inside(b->rect));
}

TEST(CanvasLayout, AnOpenPanelCoversTheHudAndShieldsItFromClicks) {
    LaidOut m(testing::probed_canvas("Mission1"), 1280, 720);
    EXPECT_EQ(CanvasLayout::shield(m.items), nullptr); // playing: nothing covers the HUD
    // The count before the panel opens is also the index at which the cover is expected
    // afterwards.
    const std::size_t hud_items = m.items.size();

    m.t.world.find_path("Canvas/Pause")->set_active(true);
    m.lay_out();
    const UiItem* cover = CanvasLayout::shield(m.items);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->rect, (Rect{0, 0, 1280, 720}));
    // shield() returns a pointer into items, so its distance from data() is the cover's index.
    const auto cover_at = static_cast<std::size_t>(cover - m.items.data());
    EXPECT_EQ(cover_at, hud_items); // drawn over the HUD, which keeps its places
    // The split is exact: items before the cover are shielded, while the cover and whatever
    // follows it are not.
    for (std::size_t i = 0; i < m.items.size(); ++i) EXPECT_EQ(m.items[i].shielded, i < cover_at) << i;
    // The panel's own column: its title above its buttons, centred on the screen.
    const std::vector<const UiItem*> buttons = m.of(UiItem::Kind::Button);
    // The index counts the HUD's buttons too, as their items still come first in the list.
    const UiItem& resume = *buttons[3];
    EXPECT_EQ(resume.label->text, "Resume");
    EXPECT_LE(m.text("Paused").rect.y + m.text("Paused").rect.height, resume.rect.y);
    EXPECT_NEAR(resume.rect.x + resume.rect.width * 0.5f, 640.0f, 1.0f);
    // A counter shares its caption's row, after it.
    const UiItem& caption = m.text("Ammo crates");
    const UiItem& count = m.text("0");
    EXPECT_NEAR(centre_y(caption.rect), centre_y(count.rect), 0.5f);
    EXPECT_GE(count.rect.x, caption.rect.x + caption.rect.width - 0.5f);
}

TEST(CanvasLayout, FreeLayoutPlacesWidgetsByTheirPositionsInDesignPixels) {
    // Positions are pixels of a 1280x720 design, with y going down. The panel at (100, 40) plus ok
    // at (20, 60) puts that button at (120, 100), or at (60, 50) on the half-size screen.
    const std::string scene = R"({ "objects": [
        { "id": "Canvas", "components": [ { "type": "Canvas", "layout": "free" } ], "children": [
          { "id": "panel", "position": [100, 40, 0], "children": [
            { "id": "ok", "position": [20, 60, 0], "components": [
              { "type": "Label", "text": "OK", "size": 20 }, { "type": "PushButton" } ] } ] },
          { "id": "note", "position": [900, 600, 0], "components": [ { "type": "Label", "text": "v1" } ] },
          { "id": "pause", "position": [-16, 16, 0], "components": [
            { "type": "Label", "text": "Pause", "size": 20 }, { "type": "PushButton" } ] },
          { "id": "timer", "position": [16, -16, 0], "components": [ { "type": "Label", "text": "0:42" } ] } ] } ] })";
    for (const float scale : {1.0f, 0.5f}) {
        LaidOut m(scene, 1280 * scale, 720 * scale);
        const std::vector<const UiItem*> buttons = m.of(UiItem::Kind::Button);
        ASSERT_EQ(buttons.size(), 2u);
        // Negative coordinates on the canvas hold a corner: the top right, the bottom left.
        EXPECT_FLOAT_EQ(buttons[1]->rect.x + buttons[1]->rect.width, (1280 - 16) * scale);
        // Each axis picks its own edge. The pause button's x of -16 sets its right edge at 1264,
        // or 632 at half size, while its y of 16 is still measured from the top.
        EXPECT_FLOAT_EQ(buttons[1]->rect.y, 16 * scale);
        EXPECT_FLOAT_EQ(m.text("0:42").rect.x, 16 * scale);
        // The y of -16 places the bottom edge, not the top: 704 at full size, 352 at half.
        EXPECT_FLOAT_EQ(m.text("0:42").rect.y + m.text("0:42").rect.height, (720 - 16) * scale);
        EXPECT_FLOAT_EQ(buttons[0]->rect.x, 120 * scale); // the parent's position, then its own
        EXPECT_FLOAT_EQ(buttons[0]->rect.y, 100 * scale);
        EXPECT_FLOAT_EQ(m.text("v1").rect.x, 900 * scale);
        EXPECT_FLOAT_EQ(m.text("v1").rect.y, 600 * scale);
    }

    // Uses a bare TestWorld because LaidOut would turn the expected load problem into a test
    // failure.
    testing::TestWorld t{testing::ui_registry()};
    const LoadResult bad = t.load_text(R"({ "objects": [ { "id": "c", "components": [
        { "type": "Canvas", "layout": "grid" } ] } ] })");
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_THAT(bad.problems[0].text, ::testing::HasSubstr("expected one of \"column\", \"free\""));
}

TEST(CanvasLayout, AFreeCanvasPlacesASizedPictureAsAnIconAndLetsAnUnsizedOneCover) {
    // The cross is 32 px square at (624, 344), so its middle is (640, 360), the centre of the
    // design. The badge's negative position sets its right edge at 1270 and its bottom edge at
    // 700. The flash has neither a size nor a position.
    const std::string scene = R"({ "objects": [
        { "id": "Canvas", "components": [ { "type": "Canvas", "layout": "free" } ], "children": [
          { "id": "cross", "position": [624, 344, 0], "components": [ { "type": "Picture", "size": [32, 32] } ] },
          { "id": "badge", "position": [-10, -20, 0], "components": [ { "type": "Picture", "size": [64, 48] } ] },
          { "id": "flash", "components": [ { "type": "Picture", "color": [1, 1, 1, 0.2] } ] } ] } ] })";
    for (const float scale : {1.0f, 0.5f}) {
        LaidOut m(scene, 1280 * scale, 720 * scale);
        const std::vector<const UiItem*> fills = m.of(UiItem::Kind::Fill);
        // The fills come in scene order: cross, badge, flash.
        ASSERT_EQ(fills.size(), 3u);
        EXPECT_FLOAT_EQ(fills[0]->rect.x, 624 * scale);
        EXPECT_FLOAT_EQ(fills[0]->rect.y, 344 * scale);
        EXPECT_FLOAT_EQ(fills[0]->rect.width, 32 * scale);
        EXPECT_FLOAT_EQ(fills[0]->rect.height, 32 * scale);
        EXPECT_FLOAT_EQ(fills[1]->rect.x + fills[1]->rect.width, (1280 - 10) * scale) << "a corner held";
        EXPECT_FLOAT_EQ(fills[1]->rect.y + fills[1]->rect.height, (720 - 20) * scale);
        EXPECT_FLOAT_EQ(fills[2]->rect.width, 1280 * scale) << "no size: the whole canvas";
        EXPECT_FLOAT_EQ(fills[2]->rect.height, 720 * scale);
    }
}

} // namespace
} // namespace fieldops
