/*
 * Runs ImguiGui and ImguiInput on a real GL context and judges them by the laid-out items, the
 * pixels read back and the world's log. The fixture installs both as services of a TestWorld;
 * load() reads a scene and runs one frame, after which items and pixels can be examined. Events go
 * straight into the input and take effect in the frames that follow, so each interaction is a
 * sequence of events and frame() calls. The probed menus' buttons and sliders write to the log,
 * which shows what a click or drag really set off.
 */
#include "host/core/format.hpp"
#include "host/core/scene_object.hpp"
#include "host/input/imgui_input.hpp"
#include "host/render/gl_textures.hpp"
#include "host/render/imgui_renderer.hpp"
#include "host/ui/imgui_gui.hpp"
#include "host/ui/label.hpp"
#include "host/ui/picture.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"

#include "host/ui/probed_menus.hpp"
#include "support/gl_window.hpp"
#include "support/test_world.hpp"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <GLES3/gl3.h>

#include <array>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Calls the immediate UI every frame: a caption and a slider whose value it keeps.
class ImmediateHud final : public Component {
public:
    // Public so that the tests can count pixels and click in the same rectangles that on_ui draws.
    static constexpr Rect kCaption{10, 10, 200, 40};
    static constexpr Rect kTrack{20, 100, 200, 30};
    static void describe(ClassInfo<ImmediateHud>&) {}
    float value = 0.5f;

protected:
    // Needs a Gui installed in the world before the first frame, as the service is dereferenced
    // unchecked.
    void on_ui() override {
        Gui& gui = *world().service<Gui>();
        TextStyle style;
        style.size = 32;
        style.font_style = FontStyle::Bold;
        gui.label(kCaption, "SCORE", style);
        // The result is stored and passed in again next frame, which is how a drag carries on from
        // one frame to the next.
        value = gui.horizontal_slider(kTrack, value, 0.0f, 1.0f);
    }
};

const Registry& registry() {
    // Built on the first call and then shared by the worlds of all the tests here.
    static const Registry r = [] {
        Registry reg;
        register_ui_components(reg);
        register_render_components(reg);
        reg.add<testing::MenuProbe>("MenuProbe");
        reg.add<ImmediateHud>("ImmediateHud");
        return reg;
    }();
    return r;
}

constexpr std::array<float, 4> kClear{0.1f, 0.2f, 0.3f, 1.0f};

// The desktop UI on a hidden window: the input and the gui installed as the desktop game installs them.
class ImguiGuiTest : public testing::GlWindowTest {
protected:
    struct Ui {
        explicit Ui(SdlWindow& window) : gui(t.world, window, error), input(t.world, &window) {
            input_handle = t.world.install<ImguiInput>(input);
            gui_handle = t.world.install<Gui>(gui);
        }
        // The order of these members matters. The world and the error text must exist before gui
        // and input, whose constructors take them. Destruction runs backwards, so the service
        // handles go first, then input and gui, and the world last.
        testing::TestWorld t{registry()};
        std::string error;
        ImguiGui gui;
        ImguiInput input;
        ServiceHandle input_handle;
        ServiceHandle gui_handle;
    };

    void SetUp() override {
        GlWindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the gui
        // would be built with no usable window. ui_ then stays null, which TearDown accepts.
        if (IsSkipped()) return;
        ui_ = std::make_unique<Ui>(window());
        ASSERT_TRUE(ui_->gui) << ui_->error;
    }
    void TearDown() override {
        // The gui goes before the base class tears down the window it was built on.
        ui_.reset();
        GlWindowTest::TearDown();
    }

    void load(const std::string& json) {
        const LoadResult r = ui_->t.load_text(json);
        for (const SourceProblem& p : r.problems) ADD_FAILURE() << p.text;
        // Without this frame items() and the pixels would not yet show the new scene.
        frame();
    }
    // One frame over a cleared framebuffer, as the desktop loop runs it (less the swap).
    void frame() {
        glClearColor(kClear[0], kClear[1], kClear[2], kClear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        // The step draws the UI, so it must follow the clear; the picture then stays in the
        // framebuffer for glReadPixels.
        ui_->t.step();
    }
    // Finds the first item with this caption, be it a text or a button. The reference leads into
    // the gui's own list, so copy the rectangle before running another frame.
    const UiItem& item(std::string_view caption) const {
        for (const UiItem& i : ui_->gui.items())
            if (i.label != nullptr && i.label->text == caption) return i;
        ADD_FAILURE() << "nothing shows " << caption;
        return ui_->gui.items().front();
    }
    // Types other than SDL_MOUSEMOTION are filled in as left button events. Coordinates lose their
    // fractions, and the event bypasses SDL's queue.
    void send_mouse(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(x);
            e.motion.y = static_cast<Sint32>(y);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(x);
            e.button.y = static_cast<Sint32>(y);
        }
        ui_->input.handle(e);
    }
    // A player's click at a point: over it, press, release, a frame after each.
    void click(float x, float y) {
        send_mouse(SDL_MOUSEMOTION, x, y);
        // Lets the gui find the widget under the cursor before the press arrives.
        frame();
        send_mouse(SDL_MOUSEBUTTONDOWN, x, y);
        frame();
        send_mouse(SDL_MOUSEBUTTONUP, x, y);
        frame();
    }
    void click(Rect r) { click(r.x + r.width * 0.5f, r.y + r.height * 0.5f); }
    // How many pixels inside r differ from the clear colour.
    int drawn_pixels(Rect r) const {
        // r must lie within the framebuffer, since glReadPixels leaves values outside it
        // undefined. Fractions of its position and size are dropped.
        const int x0 = static_cast<int>(r.x);
        const int w = static_cast<int>(r.width);
        const int h = static_cast<int>(r.height);
        const int y0 = kHeight - static_cast<int>(r.y) - h; // GL rows go up
        // Four bytes a pixel keep each row a multiple of four, which suits GL's default pack
        // alignment, so the rows arrive without padding.
        std::vector<unsigned char> px(static_cast<std::size_t>(w * h * 4));
        glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int drawn = 0;
        for (std::size_t i = 0; i < px.size(); i += 4) {
            bool same = true;
            // Alpha is left out. The clear colour's parts become 26, 51 and 77 of 255; a
            // difference of one is allowed because 0.1 * 255 is 25.5, which may be rounded either
            // way.
            for (std::size_t c = 0; c < 3; ++c)
                same = same && std::abs(px[i + c] - static_cast<int>(kClear[c] * 255.0f + 0.5f)) <= 1;
            drawn += same ? 0 : 1;
        }
        return drawn;
    }

    // The mean brightness (0 to 255) of the pixels inside r.
    double brightness(Rect r) const {
        // r must hold at least one whole pixel, as the sum is divided by w * h.
        const int w = static_cast<int>(r.width);
        const int h = static_cast<int>(r.height);
        std::vector<unsigned char> px(static_cast<std::size_t>(w * h * 4));
        glReadPixels(static_cast<int>(r.x), kHeight - static_cast<int>(r.y) - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                     px.data());
        double sum = 0;
        for (std::size_t i = 0; i < px.size(); i += 4) sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
        return sum / static_cast<double>(w * h);
    }

    // The colour at a point, from the top left.
    std::array<int, 3> pixel(int x, int y) const {
        std::array<unsigned char, 4> px{};
        // The extra 1 makes y = 0 the topmost row, which GL numbers kHeight - 1.
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return {px[0], px[1], px[2]};
    }

    const std::vector<std::string>& log() const { return ui_->t.log(); }
    World& world() { return ui_->t.world; }
    Ui& ui() { return *ui_; }

private:
    std::unique_ptr<Ui> ui_;
};

TEST_F(ImguiGuiTest, Level0MenuIsDrawnWhereItIsLaidOut) {
    load(testing::probed_canvas("level0"));
    const UiItem& title = item("FIELD OPS");
    EXPECT_GT(drawn_pixels(title.rect), 0);
    EXPECT_GT(drawn_pixels(item("Play").rect), 0);
    // Between the rows the 3D picture shows through.
    EXPECT_EQ(drawn_pixels({0, 0, 20, 20}), 0);
}

TEST_F(ImguiGuiTest, AClickRunsOnlyAnInteractableButton) {
    load(testing::probed_canvas("level0"));
    world().find_path("Canvas/Quit")->get_component<PushButton>()->set_interactable(false);
    // The gui works from the items of its last layout, so the change needs a frame before the
    // click.
    frame();
    click(item("Quit").rect);
    EXPECT_THAT(log(), IsEmpty());
    // This click also proves that input reaches the menu, so the empty log above was not due to a
    // dead mouse.
    click(item("Play").rect);
    EXPECT_THAT(log(), ElementsAre("note play"));

    // A press and its release between the same two frames is still one click.
    const Rect r = item("More games").rect;
    send_mouse(SDL_MOUSEMOTION, r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    frame();
    send_mouse(SDL_MOUSEBUTTONDOWN, r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    send_mouse(SDL_MOUSEBUTTONUP, r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    frame();
    // ImGui may spread a press and release queued together over two frames, so the click need only
    // be complete after the second.
    frame();
    EXPECT_THAT(log(), ElementsAre("note play", "note more_games"));
    EXPECT_TRUE(ui().input.wants_mouse()); // the cursor rests on a button
    send_mouse(SDL_MOUSEMOTION, 2, 2);
    frame();
    frame(); // the library remembers the last frame's hover for one more
    EXPECT_FALSE(ui().input.wants_mouse());
}

TEST_F(ImguiGuiTest, TheKeyboardWalksTheMenuAndPressesAButton) {
    load(testing::probed_canvas("level0"));
    const auto key = [&](SDL_Scancode code) {
        // Down and up get a frame each, so that the gui sees the key held before it is let go.
        for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = code;
            ui().input.handle(e);
            frame();
        }
    };
    // The first arrow gives the keyboard the menu, on its first button; the next shows where it is.
    key(SDL_SCANCODE_DOWN);
    key(SDL_SCANCODE_DOWN);
    EXPECT_TRUE(ImGui::GetIO().NavVisible);
    key(SDL_SCANCODE_SPACE);
    EXPECT_THAT(log(), ElementsAre("note play"));
}

TEST_F(ImguiGuiTest, ALockedMissionLooksLockedAndTakesNoClick) {
    load(testing::probed_canvas("MenuLevel"));
    // Both rectangles are copied before the clicks, whose frames lay the menu out again.
    const Rect open = item("1  Courtyard").rect;
    const Rect locked = item("2  Depot").rect;
    EXPECT_LT(brightness(locked), brightness(open) * 0.75);
    // The padlock at its right end stands out of the dimmed face.
    const Rect lock_end{locked.x + locked.width - locked.height, locked.y, locked.height, locked.height};
    // The end square is part of the locked face, so it can beat the average of the whole only if
    // something brighter is drawn there.
    EXPECT_GT(brightness(lock_end), brightness(locked));
    click(locked);
    click(open);
    // A single entry covers both clicks: the locked mission added nothing, and the open one still
    // worked.
    EXPECT_THAT(log(), ElementsAre("note mission1"));
}

TEST_F(ImguiGuiTest, ADragMovesTheSliderAndRaisesItsEventOnce) {
    load(testing::probed_canvas("level0"));
    const Slider& volume = *world().find_path("Canvas/MusicVolume")->get_component<Slider>();
    Rect track;
    for (const UiItem& i : ui().gui.items())
        if (i.kind == UiItem::Kind::Slider) track = i.rect;
    const float y = track.y + track.height * 0.5f;
    // Two pixels in from the left end is on the track yet close enough to its start for a value
    // under 0.1.
    send_mouse(SDL_MOUSEMOTION, track.x + 2, y);
    frame();
    send_mouse(SDL_MOUSEBUTTONDOWN, track.x + 2, y);
    frame();
    frame(); // held still: nothing more
    send_mouse(SDL_MOUSEBUTTONUP, track.x + 2, y);
    frame();
    EXPECT_LT(volume.value, 0.1f);
    // Press, hold and release together leave one entry, so an event raised in each held frame
    // would fail here.
    ASSERT_EQ(log().size(), 1u);
    // The event must carry the value the slider ended with, not the one it had before the press.
    EXPECT_EQ(log()[0], "volume " + format_float3(volume.value));
}

TEST_F(ImguiGuiTest, ImmediateCallsDrawAndTheirSliderFollowsTheMouse) {
    SceneObject& o = world().begin_scene("hud").create_object("hud");
    world().add_component<ImmediateHud>(o);
    frame();
    EXPECT_GT(drawn_pixels(ImmediateHud::kCaption), 0);
    EXPECT_GT(drawn_pixels(ImmediateHud::kTrack), 0);
    constexpr Rect t = ImmediateHud::kTrack;
    // Two pixels short of the right end, where the value must come out near the maximum of 1.
    click(t.x + t.width - 2, t.y + t.height * 0.5f);
    EXPECT_GT(o.get_component<ImmediateHud>()->value, 0.9f);
}

TEST_F(ImguiGuiTest, AnOpenPanelTakesTheClicksMeantForTheHudBelowIt) {
    load(testing::probed_canvas("Mission1"));
    // Taken while the panel is still closed, so the later click lands where the HUD's button was
    // drawn.
    const Rect pause_button = item("Pause").rect;
    world().find_path("Canvas/Pause")->set_active(true);
    // The panel covers the HUD only once a frame has laid it out.
    frame();
    click(pause_button);
    EXPECT_THAT(log(), IsEmpty());
    EXPECT_TRUE(ui().input.wants_mouse()); // the game does not get it either
    click(item("Resume").rect);
    EXPECT_THAT(log(), ElementsAre("note resume"));
}

TEST_F(ImguiGuiTest, WorldSpaceCanvasFollowsTheCameraAndShrinksWithDistanceAndItsScale) {
    struct Case {
        float z; // m, ahead of the camera
        Vec3 scale;
        bool drawn;
        float font_px; // of a 40 px label
    };
    const float screen_scale = CanvasLayout::screen_scale(kWidth, kHeight);
    const Vec3 one{1.0f};
    // The 40 px label keeps its size at 5 m and has half of it at 10 m, as size falls in
    // proportion to distance. The canvas's scale multiplies that: 0.25 by 1 uses 0.25 and gives 10
    // px, and -0.5 counts as 0.5. At 0.001 the text would be 0.04 px high, and nothing is laid
    // out.
    const Case cases[] = {
        {.z = 5, .scale = one, .drawn = true, .font_px = 40 * screen_scale},
        {.z = 10, .scale = one, .drawn = true, .font_px = 20 * screen_scale},
        {.z = -5, .scale = one, .drawn = false, .font_px = 0},
        {.z = 5, .scale = {0.5f, 0.5f, 1.0f}, .drawn = true, .font_px = 20 * screen_scale},
        {.z = 5, .scale = {0.25f, 1.0f, 1.0f}, .drawn = true, .font_px = 10 * screen_scale}, // by its narrower side
        {.z = 5, .scale = {-0.5f, 0.5f, 1.0f}, .drawn = true, .font_px = 20 * screen_scale}, // mirrored, same size
        {.z = 5, .scale = {0.001f, 1.0f, 1.0f}, .drawn = false, .font_px = 0},               // a speck
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.z) + " m, scale " + std::to_string(c.scale.x) + " x " +
                     std::to_string(c.scale.y));
        load(R"({ "objects": [
            { "id": "eye", "components": [ { "type": "Camera", "main": true } ] },
            { "id": "sign", "position": [0, 0, )" +
             std::to_string(c.z) + R"(], "scale": [)" + std::to_string(c.scale.x) + ", " + std::to_string(c.scale.y) +
             ", " + std::to_string(c.scale.z) +
             R"(], "components": [ { "type": "Canvas", "worldSpace": true } ], "children": [
              { "id": "text", "components": [ { "type": "Label", "text": "DEPOT", "size": 40, "align": "center" } ] } ] } ] })");
        if (!c.drawn) {
            // The case before each undrawn one did show a sign, so this also requires that loading
            // a scene clears away the last one's items.
            EXPECT_THAT(ui().gui.items(), IsEmpty());
            continue;
        }
        const UiItem& sign = item("DEPOT");
        // The sign stands straight ahead of the camera, so its middle stays at the screen's centre
        // whatever its distance or scale.
        EXPECT_NEAR(sign.rect.x + sign.rect.width * 0.5f, kWidth * 0.5f, 1.0f);
        EXPECT_NEAR(sign.rect.y + sign.rect.height * 0.5f, kHeight * 0.5f, 1.0f);
        EXPECT_NEAR(sign.font_size, c.font_px, 0.01f);
    }
}

// A health bar's slider fills its canvas's width: scaled to a fifth across, the bar is a fifth as wide.
TEST_F(ImguiGuiTest, AWorldSpaceCanvasScaledAcrossDrawsItsSliderNarrower) {
    // Loads the scene afresh on each call and returns -1 when no slider was laid out.
    const auto bar_width = [this](float scale_x) {
        load(R"({ "objects": [
            { "id": "eye", "components": [ { "type": "Camera", "main": true } ] },
            { "id": "bar", "position": [0, 0, 5], "scale": [)" +
             std::to_string(scale_x) +
             R"(, 1, 1], "components": [ { "type": "Canvas", "worldSpace": true } ], "children": [
              { "id": "fill", "components": [ { "type": "Slider", "value": 0.5 } ] } ] } ] })");
        for (const UiItem& i : ui().gui.items())
            if (i.kind == UiItem::Kind::Slider) return i.rect.width;
        return -1.0f;
    };
    const float full = bar_width(1.0f);
    // Stops the test if the slider is absent. With -1 from both calls the check below would
    // compare -1 with -0.2, which is within its tolerance of 1, and pass.
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(bar_width(0.2f), full * 0.2f, 1.0f);
}

TEST_F(ImguiGuiTest, RendererBuffersGrowForABusyFrameAndAreKept) {
    SceneObject& o = world().begin_scene("hud").create_object("hud");
    world().add_component<ImmediateHud>(o);
    frame();
    // The capacities after a frame with a single HUD are the baseline for the growth checked
    // below.
    const std::size_t vertices = ui().gui.renderer().vertex_capacity();
    const std::size_t indices = ui().gui.renderer().index_capacity();
    // A frame that needs many times the storage of a menu's.
    constexpr int kCopies = 400;
    // The copies draw in the same two rectangles, but overlapping shapes still take up vertices
    // and indices of their own.
    for (int i = 0; i < kCopies; ++i) world().add_component<ImmediateHud>(world().create_object("more"));
    frame();
    const std::size_t grown = ui().gui.renderer().vertex_capacity();
    EXPECT_GT(grown, vertices);
    EXPECT_GT(ui().gui.renderer().index_capacity(), indices);
    EXPECT_GT(drawn_pixels(ImmediateHud::kCaption), 0);
    // Three more equally busy frames must leave the capacity as it is, neither growing again nor
    // shrinking back.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(ui().gui.renderer().vertex_capacity(), grown);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImguiGuiTest, APictureShowsItsTextureTintedByItsColourAndEachTextureIsSentOnce) {
    // Declared before its handle, so the handle is destroyed first when the test ends. Both are
    // gone before TearDown, while the GL context still exists.
    GlTextures textures(world());
    const ServiceHandle installed = world().install<GlTextures>(textures);
    // Two childless pictures of one texture cover the screen, the second over the first.
    load(R"({ "objects": [ { "id": "canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "id": "back", "components": [ { "type": "Picture", "texture": "texture:four_colours" } ] },
        { "id": "front", "components": [ { "type": "Picture", "texture": "texture:four_colours" } ] } ] } ] })");
    frame();
    // Two pictures over two frames still make one upload.
    EXPECT_EQ(textures.uploads(), 1u);

    // tests/fixtures/textures/four_colours.png, 2x2, stretched over the screen: each pixel's own colour at its
    // centre, a quarter of the way in from its edges.
    struct Case {
        Color tint;
        std::array<int, 3> top_left, top_right, bottom_left, bottom_right;
    };
    // The tint multiplies each part of a pixel's colour. A red tint of 0.5 turns 255 into 127.5,
    // read back as about 128, and leaves the green and blue corners as they were.
    const Case cases[] = {
        {.tint = {1, 1, 1, 1},
         .top_left = {255, 0, 0},
         .top_right = {0, 255, 0},
         .bottom_left = {0, 0, 255},
         .bottom_right = {255, 255, 0}},
        {.tint = {0.5f, 1, 1, 1},
         .top_left = {128, 0, 0},
         .top_right = {0, 255, 0},
         .bottom_left = {0, 0, 255},
         .bottom_right = {128, 255, 0}},
    };
    constexpr int kTolerance = 3; // of 255: filtering between the pixels' centres
    // Takes coordinates from the top left, as pixel() does, and names the point and colour part
    // that failed.
    auto expect_near = [&](int x, int y, std::array<int, 3> expected) {
        const std::array<int, 3> got = pixel(x, y);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], expected[i], kTolerance) << "at " << x << ", " << y << " part " << i;
    };
    // front covers back entirely, so with opaque tints the pixels read are front's alone.
    Picture& front = *world().find_path("canvas/front")->get_component<Picture>();
    for (const Case& c : cases) {
        front.set_color(c.tint);
        frame();
        expect_near(kWidth / 4, kHeight / 4, c.top_left);
        expect_near(3 * kWidth / 4, kHeight / 4, c.top_right);
        expect_near(kWidth / 4, 3 * kHeight / 4, c.bottom_left);
        expect_near(3 * kWidth / 4, 3 * kHeight / 4, c.bottom_right);
    }
    // Changing the tint must not send the texture again.
    EXPECT_EQ(textures.uploads(), 1u);

    // A texture that cannot be read leaves the picture its colour.
    front.texture.name = "no_such_picture";
    front.set_color({0.5f, 0.5f, 0.5f, 1});
    frame();
    // back still shows red and yellow in these two corners, so grey in both means front was
    // painted over it in its plain colour.
    expect_near(kWidth / 4, kHeight / 4, {128, 128, 128});
    expect_near(3 * kWidth / 4, 3 * kHeight / 4, {128, 128, 128});
}

} // namespace
} // namespace fieldops
