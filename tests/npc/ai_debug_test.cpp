#include "npc/ai_test_world.hpp"

#include <gtest/gtest.h>

namespace fieldops::testing {
namespace {

using Kind = RecordingDebugShapes::Kind;

struct AiDebug : AiTest {
    const std::vector<RecordingDebugShapes::Shape>& drawn() {
        t.world.set_debug_draw(true);
        t.step();
        return shapes.shapes();
    }
};

TEST_F(AiDebug, NothingIsDrawnWithoutDrawDebugGizmos) {
    load({npc("Npc", Vec3(0.0f))});
    settle();
    EXPECT_TRUE(drawn().empty());
}

// Position, eye, the sight line (to the origin before anything was perceived: a point on the floor's surface,
// which the line touches, so red), facing and body width.
TEST_F(AiDebug, TheSensesAreDrawnInOrderAndColour) {
    const Color yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    struct Expected {
        Kind kind;
        Vec3 a;
        Vec3 b; // a line's end
        Color color;
    };
    const Vec3 at_npc(2.0f, 0.0f, 0.0f), eye(2.0f, 0.5f, 0.0f);
    const Expected without_target[] = {
        {.kind = Kind::Sphere, .a = at_npc, .b = {}, .color = yellow},
        {.kind = Kind::Sphere, .a = eye, .b = {}, .color = red},
        {.kind = Kind::Line, .a = eye, .b = Vec3(0.0f), .color = red},
        {.kind = Kind::Sphere, .a = Vec3(0.0f), .b = {}, .color = red},
        {.kind = Kind::Sphere, .a = eye + Vec3(0.0f, 0.0f, 0.6f), .b = {}, .color = green},
        {.kind = Kind::Sphere, .a = eye + Vec3(-0.4f, 0.0f, 0.0f), .b = {}, .color = blue},
        {.kind = Kind::Sphere, .a = eye + Vec3(0.4f, 0.0f, 0.0f), .b = {}, .color = blue},
    };
    load({npc("Npc", at_npc, R"("drawDebugGizmos": true, "eyeHeight": 0.5)")});
    settle();
    const auto& shapes_drawn = drawn();
    ASSERT_EQ(shapes_drawn.size(), std::size(without_target));
    for (std::size_t i = 0; i < shapes_drawn.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& s = shapes_drawn[i];
        const Expected& e = without_target[i];
        EXPECT_EQ(s.kind, e.kind);
        EXPECT_NEAR(glm::distance(s.a, e.a), 0.0f, 1e-5f);
        if (e.kind == Kind::Line) EXPECT_NEAR(glm::distance(s.b, e.b), 0.0f, 1e-5f);
        else EXPECT_FLOAT_EQ(s.radius, 0.2f);
        EXPECT_EQ(s.color, e.color);
    }

    // A clear sight line is green.
    ai().lastVisibleTargetPosition = Vec3(2.0f, 0.5f, 10.0f);
    EXPECT_EQ(drawn()[2].color, green);
    EXPECT_EQ(drawn()[3].color, green);

    // The player across it turns it red; a target adds the yellow line to its aim point.
    at("Player").transform().set_position(Vec3(2.0f, 0.0f, 5.0f));
    ai().target = &at("Player").transform();
    ai().targetEyeHeight = 0.5f;
    const auto& again = drawn();
    ASSERT_EQ(again.size(), std::size(without_target) + 1);
    EXPECT_EQ(again[2].color, red) << "the player's capsule is in the way";
    EXPECT_EQ(again[3].color, red);
    EXPECT_EQ(again[4].kind, Kind::Line);
    EXPECT_EQ(again[4].color, yellow);
    EXPECT_NEAR(glm::distance(again[4].b, Vec3(2.0f, 0.5f, 5.0f)), 0.0f, 1e-5f);
}

} // namespace
} // namespace fieldops::testing
