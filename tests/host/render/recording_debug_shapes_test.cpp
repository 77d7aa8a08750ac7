/*
 * Checks that what a component draws through the DebugShapes service is recorded for one frame at
 * a time. The component draws from its debug-draw callback while the world steps, and the test
 * reads the recorded list back in drawing order. The recorder has to be installed before debug
 * drawing is on, since the callback dereferences the service it looks up.
 */
#include "host/render/recording_debug_shapes.hpp"

#include "host/core/component.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace fieldops {
namespace {

using Kind = RecordingDebugShapes::Kind;

// One of each shape, every frame it is enabled.
class Outliner final : public Component {
public:
    static void describe(ClassInfo<Outliner>&) {}
    void on_debug_draw() override {
        DebugShapes& shapes = *world().service<DebugShapes>();
        shapes.line({0, 0, 0}, {1, 2, 3}, {1, 0, 0, 1});
        shapes.sphere({4, 5, 6}, 0.5f, {0, 1, 0, 1});
        shapes.box({7, 8, 9}, {1, 1, 2}, euler(0, 90, 0), {0, 0, 1, 1});
    }
};

TEST(RecordingDebugShapes, KeepsWhatThisFrameDrewAndOnlyThat) {
    testing::TestWorld t(testing::registry_of<Outliner>("Outliner"));
    RecordingDebugShapes shapes;
    const ServiceHandle handle = t.world.install<DebugShapes>(shapes);
    const LoadResult r = t.load_text(R"({ "objects": [ { "id": "a", "components": [ { "type": "Outliner" } ] } ] })");
    ASSERT_TRUE(r.problems.empty());

    t.step();
    EXPECT_TRUE(shapes.shapes().empty()) << "debug drawing is off";

    t.world.set_debug_draw(true);
    // Two steps draw six shapes in all, so a list of three means the second frame replaced the
    // first.
    t.step(2);
    ASSERT_EQ(shapes.shapes().size(), 3u) << "the last frame's, not both frames'";
    const auto& line = shapes.shapes()[0];
    EXPECT_EQ(line.kind, Kind::Line);
    EXPECT_EQ(line.b, Vec3(1, 2, 3));
    EXPECT_EQ(line.color, (Color{1, 0, 0, 1}));
    const auto& sphere = shapes.shapes()[1];
    EXPECT_EQ(sphere.kind, Kind::Sphere);
    EXPECT_EQ(sphere.a, Vec3(4, 5, 6));
    EXPECT_EQ(sphere.radius, 0.5f);
    const auto& box = shapes.shapes()[2];
    EXPECT_EQ(box.kind, Kind::Box);
    EXPECT_EQ(box.b, Vec3(1, 1, 2));
    EXPECT_EQ(box.rotation, euler(0, 90, 0));

    t.world.find_path("a")->get_component<Outliner>()->set_enabled(false);
    // Debug drawing is still on, so the empty list comes from the disabled component alone.
    t.step();
    EXPECT_TRUE(shapes.shapes().empty()) << "cleared when the next frame begins";
}

} // namespace
} // namespace fieldops
