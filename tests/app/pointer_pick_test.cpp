#include "app/pointer_pick.hpp"

#include "host/core/scene_object.hpp"
#include "host/render/model.hpp"
#include "support/headless_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fieldops::testing {
namespace {

struct PointerPickTest : HeadlessTest {
    PointerPickTest() : HeadlessTest("pointer-pick") {}
};

constexpr ScreenSize k_window{.width = 1280, .height = 720};

// A camera at the origin looking along +z at a box straight ahead and a box to its right, 5 m away, both
// recoloured by a click; a third box behind the first, hidden by it.
constexpr const char* k_scene = R"({ "objects": [
    { "id": "Camera", "components": [ { "type": "Camera", "main": true, "fov": 60, "far": 100 } ] },
    { "id": "Ahead", "position": [0, 0, 5], "components": [ { "type": "Collider", "size": [1, 1, 1] },
        { "type": "Model", "color": [0.5, 0.5, 0.5, 1] }, { "type": "ChangeColor" } ] },
    { "id": "Right", "position": [2, 0, 5], "components": [ { "type": "Collider", "size": [1, 1, 1] },
        { "type": "Model", "color": [0.5, 0.5, 0.5, 1] }, { "type": "ChangeColor" } ] },
    { "id": "Behind", "position": [0, 0, 8], "components": [ { "type": "Collider", "size": [1, 1, 1] } ] } ] })";

TEST_F(PointerPickTest, TheObjectUnderThePointerIsTheFirstTheCamerasRayMeets) {
    boot_world({"level0"}, fixtures_dir(), 1.0 / 60.0, {}, data_dir);
    ASSERT_TRUE(t->load_text(k_scene).problems.empty());
    t->step(2);
    const struct {
        Vec2 point;         // window pixels
        const char* object; // empty: none
    } cases[] = {
        {.point = {640, 360}, .object = "Ahead"},
        // 2 m right at 5 m: x = 1 + 2 / (5 tan 30 * 16/9) of the half width.
        {.point = {889, 360}, .object = "Right"},
        {.point = {640, 250}, .object = ""}, // over the box ahead: 0.8 m up at its face, 1.3 m at the one behind
        {.point = {0, 0}, .object = ""},
        {.point = {1279, 719}, .object = ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const SceneObject* o = object_under(t->world, c.point, k_window);
        EXPECT_EQ(o == nullptr ? std::string() : o->name(), c.object);
    }

    pick_at(t->world, {889, 360}, k_window);
    EXPECT_NE(get<Model>("Right").color, (Color{.r = 0.5f, .g = 0.5f, .b = 0.5f, .a = 1}));
    EXPECT_EQ(get<Model>("Ahead").color, (Color{.r = 0.5f, .g = 0.5f, .b = 0.5f, .a = 1}));
}

TEST_F(PointerPickTest, WithoutAMainCameraNothingIsUnderThePointer) {
    boot_world({"level0"}, fixtures_dir(), 1.0 / 60.0, {}, data_dir);
    ASSERT_TRUE(t->load_text(R"({ "objects": [ { "id": "Box", "position": [0, 0, 5],
        "components": [ { "type": "Collider", "size": [1, 1, 1] } ] } ] })")
                    .problems.empty());
    t->step();
    EXPECT_EQ(object_under(t->world, {640, 360}, k_window), nullptr);
}

} // namespace
} // namespace fieldops::testing
