#include "host/render/gl_renderer.hpp"

#include "host/core/component.hpp"
#include "host/core/world.hpp"
#include "host/render/camera.hpp"
#include "host/render/debug_shapes.hpp"
#include "host/render/framebuffer.hpp"
#include "host/render/gl_debug_shapes.hpp"
#include "host/render/gl_textures.hpp"
#include "host/render/model.hpp"
#include "support/gl_window.hpp"
#include "support/test_world.hpp"

#include <glm/trigonometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fieldops {
namespace {

// Draws what a test puts in it, through whatever debug shapes the world has.
class ShapeDrawer final : public Component {
public:
    enum class Shape { Line, Box };
    Shape shape = Shape::Line;
    static void describe(ClassInfo<ShapeDrawer>&) {}
    void on_debug_draw() override {
        auto* shapes = world().service<DebugShapes>();
        if (shapes == nullptr) return;
        const Color yellow{1, 1, 0, 1};
        if (shape == Shape::Line) shapes->line({-5, 0, 10}, {5, 0, 10}, yellow);
        else shapes->box({0, 0, 10}, {4, 4, 4}, Quat(1, 0, 0, 0), yellow);
    }
};

const Registry& registry() {
    return testing::registry_of<Camera, Model, Lamp, ShapeDrawer>("Camera", "Model", "Lamp", "ShapeDrawer");
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

constexpr int kTolerance = 2; // of 255: rounding between float colours and bytes

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance && std::abs(a.b - b.b) <= kTolerance;
}
Rgb bytes(float r, float g, float b) {
    return {static_cast<int>(r * 255.0f + 0.5f), static_cast<int>(g * 255.0f + 0.5f),
            static_cast<int>(b * 255.0f + 0.5f)};
}

// The main camera at the origin looking along +z, and the objects a test adds.
constexpr const char* kEye = R"({ "id": "eye", "components": [ { "type": "Camera", "main": true } ] })";

std::string scene(const std::string& objects, const std::string& settings = "") {
    return R"({ "settings": {)" + settings + R"(}, "objects": [ )" + objects + " ] }";
}
std::string model(const std::string& id, const std::string& position, const std::string& fields,
                  const std::string& extra = "") {
    return R"(, { "id": ")" + id + R"(", "position": )" + position + extra +
           R"(, "components": [ { "type": "Model", )" + fields + " } ] }";
}

// No light but the models' own, so that a colour on screen is the one a test gave.
constexpr const char* kDark = R"("ambient": [0, 0, 0], "sun": { "intensity": 0 }, "sky": [0, 0, 0])";

class GlRendererTest : public testing::GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        if (IsSkipped()) return;
        world_ = std::make_unique<testing::TestWorld>(registry());
        textures_ = std::make_unique<GlTextures>(world());
        handles_.push_back(world().install<GlTextures>(*textures_));
        renderer_ = std::make_unique<GlRenderer>(world(), window().gl_api());
        ASSERT_TRUE(renderer_->ready()) << renderer_->error();
        renderer_->set_viewport({.width = kWidth, .height = kHeight});
        handles_.push_back(world().install<GlRenderer>(*renderer_));
    }
    void TearDown() override {
        handles_.clear();
        debug_.reset();
        renderer_.reset();
        textures_.reset();
        world_.reset();
        GlWindowTest::TearDown();
    }

    World& world() { return world_->world; }
    const GlRenderer& renderer() const { return *renderer_; }
    const GlTextures& textures() const { return *textures_; }
    void withdraw_textures() { handles_.erase(handles_.begin()); }
    void load(const std::string& text) {
        const LoadResult r = world_->load_text(text);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }
    void load_fixture(const std::string& file) {
        const LoadResult r = world_->load_fixture(file);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    }
    void with_debug_shapes() {
        debug_ = std::make_unique<GlDebugShapes>(*renderer_, window().gl_api());
        ASSERT_TRUE(debug_->ready()) << debug_->error();
        handles_.push_back(world().install<DebugShapes>(*debug_));
        world().set_debug_draw(true);
    }
    // One frame, and its picture.
    void frame() {
        world_->step();
        picture_ = read_framebuffer({.width = kWidth, .height = kHeight});
    }
    Rgb at(int x, int y) const { // from the top left
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return {picture_[i], picture_[i + 1], picture_[i + 2]};
    }
    Rgb centre() const { return at(kWidth / 2, kHeight / 2); }
    // The column a point x m right of the eye line and z m ahead shows in, through the default 60 degree view.
    static int column_of(float x, float z) {
        const float aspect = static_cast<float>(kWidth) / kHeight;
        return static_cast<int>(kWidth / 2.0f * (1.0f + x / z / (std::tan(glm::radians(30.0f)) * aspect)));
    }
    // A line along the eye line falls on one of the two rows it lies between.
    bool line_at(int x, Rgb colour) const {
        return near(at(x, kHeight / 2 - 1), colour) || near(at(x, kHeight / 2), colour);
    }
    // The lit pixels of the picture: how many, and the rectangle around them.
    struct Extent {
        int pixels = 0;
        int top = kHeight, bottom = -1, left = kWidth, right = -1;
        int rows() const { return bottom - top + 1; }
        int columns() const { return right - left + 1; }
    };
    Extent lit_extent() const {
        Extent e;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb p = at(x, y);
                if (p.r + p.g + p.b == 0) continue;
                ++e.pixels;
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
            }
        return e;
    }
    // Every pixel of the picture, for the tests that expect one colour everywhere.
    std::optional<Rgb> uniform_colour() const {
        const Rgb first = at(0, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!near(at(x, y), first)) return std::nullopt;
        return first;
    }

private:
    std::unique_ptr<testing::TestWorld> world_;
    std::unique_ptr<GlTextures> textures_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<GlDebugShapes> debug_;
    std::vector<ServiceHandle> handles_;
    std::vector<std::uint8_t> picture_;
};

TEST_F(GlRendererTest, AModelAheadIsInTheMiddleAndOneToTheRightIsRightOfIt) {
    load(scene(std::string(kEye) + model("red", "[0, 0, 5]", R"("color": [1, 0, 0, 1])") +
               model("blue", "[3, 0, 8]", R"("color": [0, 0, 1, 1])")));
    frame();
    const Rgb mid = centre();
    EXPECT_GT(mid.r, 100) << mid;
    EXPECT_EQ(mid.g, 0) << mid;
    EXPECT_EQ(mid.b, 0) << mid;
    // Along the middle row: blue only right of the red box, never left of the middle.
    int blue_from = kWidth;
    int blue_to = -1;
    for (int x = 0; x < kWidth; ++x) {
        const Rgb p = at(x, kHeight / 2);
        if (p.b <= 100 || p.r != 0) continue;
        blue_from = std::min(blue_from, x);
        blue_to = std::max(blue_to, x);
    }
    EXPECT_GT(blue_from, kWidth / 2);
    EXPECT_LT(blue_to, kWidth);
    EXPECT_GE(blue_to, blue_from) << "the blue box is not on the middle row";
    // Up is up: a box above the eye line shows in the upper half.
    load(scene(std::string(kEye) + model("high", "[0, 2, 8]", R"("color": [0, 1, 0, 1])"), R"("sky": [0, 0, 0])"));
    frame();
    EXPECT_GT(at(kWidth / 2, kHeight / 4).g, 100) << at(kWidth / 2, kHeight / 4);
    EXPECT_EQ(at(kWidth / 2, 3 * kHeight / 4).g, 0) << at(kWidth / 2, 3 * kHeight / 4);
}

TEST_F(GlRendererTest, WithoutAMainCameraOrASceneThePictureIsOneColour) {
    frame();
    EXPECT_TRUE(uniform_colour()) << "no scene";
    EXPECT_TRUE(near(*uniform_colour(),
                     bytes(GlRenderer::kNoSceneColor.r, GlRenderer::kNoSceneColor.g, GlRenderer::kNoSceneColor.b)))
        << *uniform_colour();

    // A camera that is not the main one sees nothing either: the sky everywhere, the red box not drawn.
    load(scene(R"({ "id": "eye", "components": [ { "type": "Camera" } ] })" +
                   model("red", "[0, 0, 5]", R"("color": [1, 0, 0, 1])"),
               R"("sky": [0.2, 0.4, 0.6])"));
    frame();
    ASSERT_TRUE(uniform_colour());
    EXPECT_TRUE(near(*uniform_colour(), bytes(0.2f, 0.4f, 0.6f))) << *uniform_colour();

    // Made the main one by game code, it is looked through from the next frame.
    world().find_path("eye")->get_component<Camera>()->main = true;
    frame();
    EXPECT_GT(centre().r, 100) << centre();
}

TEST_F(GlRendererTest, OnlyRunningModelsAreDrawnAndOneThatStartsRunningAppears) {
    load(scene(std::string(kEye) + model("hidden", "[0, 0, 5]", R"("emission": [1, 0, 0, 1])", R"(, "active": false)") +
                   model("off", "[0, 0, 6]", R"("emission": [0, 1, 0, 1], "enabled": false)"),
               kDark));
    frame();
    EXPECT_TRUE(near(centre(), {0, 0, 0})) << centre();

    world().find_path("off")->get_component<Model>()->set_enabled(true);
    frame();
    EXPECT_TRUE(near(centre(), {0, 255, 0})) << centre();
    world().find_path("hidden")->set_active(true);
    frame();
    EXPECT_TRUE(near(centre(), {255, 0, 0})) << centre() << ": the nearer box, now active";
    world().find_path("hidden")->set_active(false);
    world().find_path("off")->get_component<Model>()->set_enabled(false);
    frame();
    EXPECT_TRUE(near(centre(), {0, 0, 0})) << centre();
}

TEST_F(GlRendererTest, EmissionShowsWithoutAnyLightAndUnlitModelsAreBlack) {
    load(scene(std::string(kEye) + model("glow", "[-1, 0, 5]", R"("color": [1, 1, 1, 1], "emission": [0, 1, 0, 1])") +
                   model("dull", "[1, 0, 5]", R"("color": [1, 1, 1, 1])"),
               kDark));
    frame();
    const Rgb glow = at(kWidth / 2 - 30, kHeight / 2);
    const Rgb dull = at(kWidth / 2 + 30, kHeight / 2);
    EXPECT_TRUE(near(glow, {0, 255, 0})) << glow;
    EXPECT_TRUE(near(dull, {0, 0, 0})) << dull;
}

TEST_F(GlRendererTest, TheSunLightsTheFacesTurnedToItAndTheAmbientLightEveryFace) {
    // A white box seen face on, its face turned to the eye (-z). The sun's direction is the way its light
    // travels: along +z it comes from behind the eye onto that face.
    struct Case {
        const char* settings;
        Rgb expected;
    };
    const Case cases[] = {
        {.settings = R"("sun": { "direction": [0, 0, 1], "color": [1, 0.5, 0], "intensity": 1 })",
         .expected = {255, 128, 0}},
        {.settings = R"("sun": { "direction": [0, 0, -1], "intensity": 1 })", .expected = {0, 0, 0}},
        {.settings = R"("sun": { "direction": [0, -1, 1], "color": [1, 1, 1], "intensity": 1 })",
         .expected = bytes(0.707f, 0.707f, 0.707f)},
        {.settings = R"("sun": { "direction": [0, 0, 1], "color": [1, 1, 1], "intensity": 0.5 })",
         .expected = {128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        load(scene(std::string(kEye) + model("box", "[0, 0, 5]", R"("color": [1, 1, 1, 1])"),
                   std::string(R"("ambient": [0, 0, 0], )") + c.settings));
        frame();
        EXPECT_TRUE(near(centre(), c.expected)) << centre();
    }
    // The ambient light alone reaches every face, the one turned from the sun too.
    load(scene(std::string(kEye) + model("box", "[0, 0, 5]", R"("color": [1, 1, 1, 1])"),
               R"("ambient": [0.2, 0.4, 0.6], "sun": { "direction": [0, 0, -1] })"));
    frame();
    EXPECT_TRUE(near(centre(), bytes(0.2f, 0.4f, 0.6f))) << centre();
}

TEST_F(GlRendererTest, FogTintsFarModelsTowardItsColourAndLeavesNearOnesAlone) {
    // Two black boxes: one before the fog starts, one beyond its end, the far one large enough to see.
    load(scene(std::string(kEye) + model("near", "[-1, 0, 3]", R"("color": [0, 0, 0, 1])") +
                   model("far", "[12, 0, 60]", R"("color": [0, 0, 0, 1], "size": [10, 10, 1])"),
               std::string(kDark) + R"(, "fog": { "color": [1, 0, 1], "start": 5, "end": 40 })"));
    frame();
    const Rgb near_box = at(kWidth / 2 - 40, kHeight / 2);
    const Rgb far_box = at(kWidth / 2 + 40, kHeight / 2);
    EXPECT_TRUE(near(near_box, {0, 0, 0})) << near_box;
    EXPECT_TRUE(near(far_box, {255, 0, 255})) << far_box;
}

TEST_F(GlRendererTest, ALampLightsANearModelMoreThanAFarOneAndNothingBeyondItsRange) {
    // The lamp sits in front of the left box; the middle one is farther from it, the right one out of its range.
    load(scene(std::string(kEye) + model("near", "[-2, 0, 6]", R"("color": [1, 1, 1, 1])") +
                   model("mid", "[0.5, 0, 6]", R"("color": [1, 1, 1, 1])") +
                   model("out", "[3, 0, 6]", R"("color": [1, 1, 1, 1])") +
                   R"(, { "id": "lamp", "position": [-2, 0, 4.5],
                          "components": [ { "type": "Lamp", "range": 4.5, "intensity": 2 } ] })",
               kDark));
    frame();
    // Each box's centre on screen: x / z of its front face, over the half-width the 60 degree view spans.
    auto column = [](float x) {
        const float aspect = static_cast<float>(kWidth) / kHeight;
        return static_cast<int>(kWidth / 2.0f * (1.0f + x / 5.5f / (std::tan(glm::radians(30.0f)) * aspect)));
    };
    const Rgb lit = at(column(-2.0f), kHeight / 2);
    const Rgb dim = at(column(0.5f), kHeight / 2);
    const Rgb dark = at(column(3.0f), kHeight / 2);
    EXPECT_GT(lit.r, dim.r + 40) << lit << " " << dim;
    EXPECT_GT(dim.r, 0) << dim;
    EXPECT_TRUE(near(dark, {0, 0, 0})) << dark;
}

TEST_F(GlRendererTest, TheLampsNearestTheCameraAreTheOnesThatLight) {
    // A green lamp by the box, listed first, against a red lamp behind the camera for every slot there is: the
    // red ones are nearer the camera, so the box shows red only.
    std::string objects = std::string(kEye) + model("box", "[0, 0, 5]", R"("color": [1, 1, 1, 1])") +
                          R"(, { "id": "green", "position": [0, 0, 3.5], "components": [ { "type": "Lamp",
                                 "color": [0, 1, 0, 1], "range": 20 } ] })";
    for (int i = 0; i < GlRenderer::kMaxLamps; ++i)
        objects += R"(, { "id": "red)" + std::to_string(i) +
                   R"(", "position": [0, 0, -1], "components": [ { "type": "Lamp", "color": [1, 0, 0, 1],
                       "range": 20 } ] })";
    load(scene(objects, kDark));
    frame();
    EXPECT_GT(centre().r, 100) << centre();
    EXPECT_EQ(centre().g, 0) << centre();
}

TEST_F(GlRendererTest, FacesAreSeenFromOutsideOnly) {
    // From inside a box every face turns its back: the sky shows through, so the faces' order is the right way
    // round for this world's hand.
    load(scene(std::string(kEye) + model("room", "[0, 0, 0]", R"("color": [1, 1, 1, 1], "size": [4, 4, 4])"),
               R"("sky": [0, 0, 1])"));
    frame();
    ASSERT_TRUE(uniform_colour());
    EXPECT_TRUE(near(*uniform_colour(), {0, 0, 255})) << *uniform_colour();

    // A mesh's faces too, which are wound the other way round: from inside the marker's body (its arm is off
    // to the side, out of view).
    load(scene(std::string(kEye) + model("room", "[0, 0, 0]", R"("mesh": "mesh:marker", "color": [1, 1, 1, 1])"),
               R"("sky": [0, 1, 0])"));
    frame();
    ASSERT_TRUE(uniform_colour());
    EXPECT_TRUE(near(*uniform_colour(), {0, 255, 0})) << *uniform_colour();
}

TEST_F(GlRendererTest, EveryShapeDrawsAndScaleAndSizeBothGrowIt) {
    struct Case {
        const char* fields;
        const char* object; // more keys of the object
        bool reaches_side;  // whether it covers a point 30 px right of the middle
    };
    const Case cases[] = {
        {.fields = R"("shape": "box")", .object = "", .reaches_side = false},
        {.fields = R"("shape": "sphere")", .object = "", .reaches_side = false},
        {.fields = R"("shape": "capsule", "size": [1, 3, 1])", .object = "", .reaches_side = false},
        {.fields = R"("shape": "cylinder")", .object = "", .reaches_side = false},
        // Facing up; turned toward the eye.
        {.fields = R"("shape": "plane")", .object = R"(, "rotation": [-90, 0, 0])", .reaches_side = false},
        {.fields = R"("shape": "box", "size": [3, 3, 1])", .object = "", .reaches_side = true},
        {.fields = R"("shape": "box")", .object = R"(, "scale": [3, 3, 1])", .reaches_side = true},
        {.fields = R"("shape": "sphere")", .object = R"(, "scale": [3, 1, 1])", .reaches_side = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + c.object);
        load(scene(std::string(kEye) +
                       model("it", "[0, 0, 6]", std::string(R"("emission": [1, 1, 1, 1], )") + c.fields, c.object),
                   kDark));
        frame();
        EXPECT_TRUE(near(centre(), {255, 255, 255})) << centre();
        const Rgb side = at(kWidth / 2 + 30, kHeight / 2);
        EXPECT_TRUE(near(side, c.reaches_side ? Rgb{255, 255, 255} : Rgb{0, 0, 0})) << side;
    }
}

TEST_F(GlRendererTest, ACapsuleIsAsTallAsItsSizeAndRoundAtItsEnds) {
    auto outline = [&](const char* shape) {
        load(scene(std::string(kEye) +
                       model("it", "[0, 0, 6]",
                             std::string(R"("emission": [1, 1, 1, 1], "size": [1, 3, 1], "shape": ")") + shape + "\""),
                   kDark));
        frame();
        return lit_extent();
    };
    const Extent capsule = outline("capsule");
    const Extent cylinder = outline("cylinder");
    const float tall = static_cast<float>(capsule.rows()) / static_cast<float>(capsule.columns());
    // 3 to 1 as sized, give or take the perspective: caps added beyond the size, or left out, miss it.
    EXPECT_GT(tall, 2.6f);
    EXPECT_LT(tall, 3.4f);
    EXPECT_LT(capsule.pixels, cylinder.pixels) << "the ends are rounded off";
    EXPECT_NEAR(capsule.columns(), cylinder.columns(), 2);
}

TEST_F(GlRendererTest, TranslucentModelsBlendOverWhatIsBehindThem) {
    load(scene(std::string(kEye) + model("glass", "[0, 0, 4]", R"("color": [0, 0, 0, 0.5])") +
                   model("wall", "[0, 0, 8]", R"("emission": [1, 0, 0, 1], "size": [6, 6, 1])"),
               kDark));
    frame();
    EXPECT_NEAR(centre().r, 128, 3) << centre();
    EXPECT_TRUE(near(at(kWidth / 2 + 40, kHeight / 2), {255, 0, 0})) << "the wall beside the glass";
}

TEST_F(GlRendererTest, DebugShapesShowOverTheSceneButNotThroughWhatIsNearer) {
    with_debug_shapes();
    load(scene(std::string(kEye) + R"(, { "id": "drawer", "components": [ { "type": "ShapeDrawer" } ] })" +
                   model("post", "[-1, 0, 5]", R"("emission": [0, 0, 1, 1], "size": [0.5, 4, 0.5])"),
               kDark));
    frame();
    // The line runs across the middle at 10 m, behind the post on the left.
    EXPECT_TRUE(line_at(kWidth / 2 + 20, {255, 255, 0}));
    EXPECT_FALSE(line_at(kWidth / 2 - 32, {255, 255, 0}));
    EXPECT_TRUE(near(at(kWidth / 2 - 32, kHeight / 2), {0, 0, 255})) << at(kWidth / 2 - 32, kHeight / 2);

    // A box is outlined: its edges show, its middle does not.
    world().find_path("drawer")->get_component<ShapeDrawer>()->shape = ShapeDrawer::Shape::Box;
    world().find_path("post")->set_active(false);
    frame();
    EXPECT_TRUE(near(centre(), {0, 0, 0})) << centre();
    int yellow = 0;
    for (int x = 0; x < kWidth; ++x)
        if (near(at(x, kHeight / 2), {255, 255, 0})) ++yellow;
    EXPECT_GE(yellow, 2) << "the box's sides on the middle row";
}

// tests/fixtures/meshes/marker.gltf: a blue 1 m cube (the "body") at its centre and a black 0.6 m cube glowing
// red (the "arm") 1.2 m to the model's right: modelled on glTF's -X, which is the right of a model facing +Z.
// Stood 6 m ahead of the eye, the body's front is 5.5 m away and the arm's 5.7 m.
constexpr float kMarkerAt = 6.0f;  // m ahead of the eye
constexpr float kArmFront = 5.7f;  // m ahead of the eye, facing it
constexpr float kArmOffset = 1.2f; // m from the body's centre
constexpr const char* kFlatLight = R"("ambient": [1, 1, 1], "sun": { "intensity": 0 }, "sky": [0, 0, 0])";

TEST_F(GlRendererTest, AMeshShowsItsOwnMaterialsUntilTheModelIsGivenAColour) {
    struct Case {
        const char* fields;
        Rgb body, arm;
    };
    const Case cases[] = {
        {.fields = "", .body = {0, 0, 255}, .arm = {255, 0, 0}},
        // Given a colour, every part wears it and the model's own emission; the part's glow is gone.
        {.fields = R"(, "color": [0, 1, 0, 1])", .body = {0, 255, 0}, .arm = {0, 255, 0}},
        {.fields = R"(, "color": [1, 1, 1, 1], "emission": [0, 0, 1, 1])",
         .body = {255, 255, 255},
         .arm = {255, 255, 255}},
        // Without one, the model's emission adds to each part's own.
        {.fields = R"(, "emission": [0, 0.4, 0, 1])", .body = bytes(0, 0.4f, 1), .arm = bytes(1, 0.4f, 0)},
        // A mesh is its own size: the shapes' size does not stretch it.
        {.fields = R"(, "size": [6, 6, 6])", .body = {0, 0, 255}, .arm = {255, 0, 0}},
    };
    const int arm = column_of(kArmOffset, kArmFront);
    const int left = column_of(-kArmOffset, kArmFront); // where nothing is
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        load(scene(std::string(kEye) + model("marker", "[0, 0, 6]", std::string(R"("mesh": "mesh:marker")") + c.fields),
                   kFlatLight));
        frame();
        EXPECT_TRUE(near(centre(), c.body)) << centre();
        EXPECT_TRUE(near(at(arm, kHeight / 2), c.arm)) << at(arm, kHeight / 2);
        EXPECT_TRUE(near(at(left, kHeight / 2), {0, 0, 0})) << at(left, kHeight / 2);
    }

    // A colour set by game code counts as given; a copy of a model keeps whether its colour was.
    load(scene(std::string(kEye) + model("own", "[0, 0, 6]", R"("mesh": "mesh:marker")") +
                   model("given", "[0, 0, 20]", R"("mesh": "mesh:marker", "color": [1, 1, 0, 1])"),
               kFlatLight));
    world().find_path("own")->get_component<Model>()->set_color({1, 0, 1, 1});
    frame();
    EXPECT_TRUE(near(centre(), {255, 0, 255})) << centre();
    SceneObject& own_copy = world().instantiate(*world().find_path("own"));
    SceneObject& given_copy = world().instantiate(*world().find_path("given"));
    world().find_path("own")->set_active(false);
    own_copy.set_active(false);
    given_copy.transform().set_local_position({0, 0, kMarkerAt});
    frame();
    EXPECT_TRUE(near(centre(), {255, 255, 0})) << centre() << ": the copy of the given colour";
}

TEST_F(GlRendererTest, AModelPointedAtAnotherMeshShowsItAndOneThatCannotBeReadStandsAsItsBox) {
    load(scene(std::string(kEye) + model("it", "[0, 0, 6]", R"("shape": "sphere", "size": [0.5, 0.5, 0.5])"),
               kFlatLight));
    Model& it = *world().find_path("it")->get_component<Model>();
    it.mesh.name = "marker";
    frame();
    EXPECT_TRUE(near(centre(), {0, 0, 255})) << centre();
    EXPECT_TRUE(near(at(column_of(kArmOffset, kArmFront), kHeight / 2), {255, 0, 0}));
    // Its size, not the sphere's, and in its own colour: white.
    it.mesh.name = "no_such_mesh";
    frame();
    EXPECT_TRUE(near(centre(), {255, 255, 255})) << centre();
    EXPECT_TRUE(near(at(column_of(0.4f, 5.75f), kHeight / 2), {0, 0, 0})) << "wider than its size";
    EXPECT_TRUE(near(at(column_of(0.2f, 5.75f), kHeight / 2 - 5), {255, 255, 255})) << "a box, not a sphere";
    EXPECT_EQ(renderer().mesh_uploads(), 1u);
}

TEST_F(GlRendererTest, AMeshTurnsWithItsObjectAndItsRightIsThePicturesRight) {
    // Seen from behind (the eye looks along +z, as the model faces): the arm on the model's right shows on the
    // picture's right; a quarter turn right brings it round between the eye and the body, a half turn to the
    // left, and three quarters behind the body.
    struct Case {
        float yaw; // degrees
        Rgb middle, left, right;
    };
    const Rgb blue{0, 0, 255}, red{255, 0, 0}, black{0, 0, 0};
    const Case cases[] = {
        {.yaw = 0, .middle = blue, .left = black, .right = red},
        {.yaw = 90, .middle = red, .left = black, .right = black},
        {.yaw = 180, .middle = blue, .left = red, .right = black},
        {.yaw = 270, .middle = blue, .left = black, .right = black},
    };
    const int right = column_of(kArmOffset, kArmFront);
    const int left = column_of(-kArmOffset, kArmFront);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        load(scene(std::string(kEye) + model("marker", "[0, 0, 6]", R"("mesh": "mesh:marker")",
                                             R"(, "rotation": [0, )" + std::to_string(c.yaw) + ", 0]"),
                   kFlatLight));
        frame();
        EXPECT_TRUE(near(centre(), c.middle)) << centre();
        EXPECT_TRUE(near(at(left, kHeight / 2), c.left)) << at(left, kHeight / 2);
        EXPECT_TRUE(near(at(right, kHeight / 2), c.right)) << at(right, kHeight / 2);
    }
}

TEST_F(GlRendererTest, EachMeshAndSkyPictureIsSentToTheGpuOnceWhateverUsesIt) {
    // Three models of one mesh, and the scene's sky picture.
    load_fixture("scenes/mesh_models.json");
    frame();
    EXPECT_EQ(renderer().mesh_uploads(), 1u);
    EXPECT_EQ(textures().uploads(), 1u);
    EXPECT_TRUE(near(centre(), {255, 255, 0})) << centre() << ": the middle model, in its given colour";
    // The structure moves (the lists are built again), frames pass, the same scene starts again.
    world().find_path("left")->set_active(false);
    frame();
    world().find_path("left")->set_active(true);
    frame();
    load_fixture("scenes/mesh_models.json");
    frame();
    frame();
    EXPECT_EQ(renderer().mesh_uploads(), 1u);
    EXPECT_EQ(textures().uploads(), 1u);
}

TEST_F(GlRendererTest, ASkyPictureFillsTheBackgroundAllRoundTheCamera) {
    // tests/fixtures/textures/four_colours.png: red, green over blue, yellow. Ahead (+z) is the picture's
    // middle column, above the horizon its top row; behind, its left and right edges meet.
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0};
    auto nearest = [&](Rgb p) {
        const Rgb choices[] = {red, green, blue, yellow};
        Rgb best = choices[0];
        auto distance = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
        for (const Rgb c : choices)
            if (distance(p, c) < distance(p, best)) best = c;
        return best;
    };
    struct Case {
        float yaw; // degrees
        Rgb top_left, top_right, bottom_left, bottom_right;
    };
    const Case cases[] = {
        {.yaw = 0, .top_left = red, .top_right = green, .bottom_left = blue, .bottom_right = yellow},
        {.yaw = 180, .top_left = green, .top_right = red, .bottom_left = yellow, .bottom_right = blue},
    };
    const SceneLook plain;
    const Rgb clear = bytes(plain.sky.r, plain.sky.g, plain.sky.b);
    constexpr int kInset = 8; // px from the picture's corners
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        load(scene(R"({ "id": "eye", "rotation": [0, )" + std::to_string(c.yaw) +
                       R"(, 0], "components": [ { "type": "Camera", "main": true } ] })",
                   R"("sky": "texture:four_colours")"));
        frame();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_FALSE(near(at(x, y), clear)) << x << ", " << y << " shows the clear colour";
        EXPECT_TRUE(near(nearest(at(kInset, kInset)), c.top_left)) << at(kInset, kInset);
        EXPECT_TRUE(near(nearest(at(kWidth - kInset, kInset)), c.top_right)) << at(kWidth - kInset, kInset);
        EXPECT_TRUE(near(nearest(at(kInset, kHeight - kInset)), c.bottom_left)) << at(kInset, kHeight - kInset);
        EXPECT_TRUE(near(nearest(at(kWidth - kInset, kHeight - kInset)), c.bottom_right))
            << at(kWidth - kInset, kHeight - kInset);
    }

    // Models stand in front of it.
    load(scene(std::string(kEye) + model("box", "[0, 0, 5]", R"("emission": [1, 1, 1, 1], "color": [0, 0, 0, 1])"),
               R"("sky": "texture:four_colours")"));
    frame();
    EXPECT_TRUE(near(centre(), {255, 255, 255})) << centre();

    // A run without textures leaves the clear colour.
    withdraw_textures();
    load(scene(std::string(kEye), R"("sky": "texture:four_colours")"));
    frame();
    ASSERT_TRUE(uniform_colour());
    EXPECT_TRUE(near(*uniform_colour(), clear)) << *uniform_colour();
}

} // namespace
} // namespace fieldops
