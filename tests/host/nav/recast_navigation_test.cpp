#include "host/nav/recast_navigation.hpp"

#include "host/render/recording_debug_shapes.hpp"

#include "nav_test_world.hpp"

#include <gtest/gtest.h>

namespace fieldops::testing {
namespace {

TEST(RecastNavigation, DrawsTheMeshEdgesOnlyWhenDebugDrawingIsOn) {
    NavWorld w;
    RecordingDebugShapes shapes;
    ServiceHandle installed = w.t.world.install<DebugShapes>(shapes);
    w.load_yard();
    w.t.step();
    EXPECT_TRUE(shapes.shapes().empty());

    w.t.world.set_debug_draw(true);
    w.t.step();
    ASSERT_GT(shapes.shapes().size(), 8u);
    for (const RecordingDebugShapes::Shape& s : shapes.shapes()) {
        ASSERT_EQ(s.kind, RecordingDebugShapes::Kind::Line);
        for (Vec3 end : {s.a, s.b}) {
            // On the floor or the island, kept the agent's radius inside their edges, just above the ground.
            const bool on_floor = std::abs(end.x) <= 9.7f && std::abs(end.z) <= 9.7f;
            const bool on_island = std::abs(end.x - 30.0f) <= 2.7f && std::abs(end.z) <= 2.7f;
            EXPECT_TRUE(on_floor || on_island) << end.x << " " << end.z;
            EXPECT_NEAR(end.y, 0.05f, 0.2f);
        }
    }
    w.t.world.set_debug_draw(false);
    w.t.step();
    EXPECT_TRUE(shapes.shapes().empty());
}

TEST(RecastNavigation, ASceneWithoutAgentsOrNavmeshSettingsBuildsNothing) {
    NavWorld w;
    ASSERT_TRUE(w.t.load_text(R"({ "objects": [
        { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [20, 1, 20] } ] } ] })")
                    .problems.empty());
    w.t.step();
    EXPECT_EQ(w.nav.stats().builds, 0u);
    // An agent made later gets its mesh then.
    NavAgent& a = w.spawn("Late", {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(a.on_mesh());
    EXPECT_EQ(w.nav.stats().builds, 1u);
}

// Objects are activated in scene order: an agent before the floor must not get a mesh of no floor.
TEST(RecastNavigation, TheMeshIsBuiltOnceFromTheWholeSceneWhateverTheOrderOfItsObjects) {
    const std::filesystem::path dir = nav_cache_dir("order");
    NavWorld w(dir);
    ASSERT_TRUE(w.t.load_text(R"({ "objects": [
        { "id": "Walker", "position": [0, 0, 0], "components": [ { "type": "NavAgent" } ] },
        { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [20, 1, 20] } ] } ] })")
                    .problems.empty());
    EXPECT_EQ(w.nav.stats().builds, 1u);
    EXPECT_EQ(w.nav.stats().cache_rejects, 0u) << "a mesh of part of the scene was cached";
    NavAgent& a = w.agent("Walker");
    EXPECT_TRUE(a.on_mesh());
    EXPECT_TRUE(a.set_destination({5.0f, 0.0f, 5.0f}));
    EXPECT_TRUE(a.has_path());
}

TEST(RecastNavigation, EachSceneLoadWalksItsOwnMesh) {
    NavWorld w;
    w.load_yard();
    w.t.step();
    // A level whose only ground is a roof 5 m up: an agent there must not be put on the yard's floor.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(w.t.load_text(R"({ "objects": [
            { "id": "Roof", "position": [0, 4.5, 0], "components": [ { "type": "Collider", "size": [8, 1, 8] } ] },
            { "id": "Walker", "position": [0, 5, 0], "components": [ { "type": "NavAgent" } ] } ] })",
                                  "roof")
                        .problems.empty());
        w.t.step();
        NavAgent& a = w.agent("Walker");
        EXPECT_TRUE(a.on_mesh());
        EXPECT_NEAR(a.transform().position().y, 5.0f, 0.15f);
        EXPECT_FALSE(a.set_destination({-8.0f, 0.0f, -8.0f})) << "the yard's floor is gone";
        EXPECT_EQ(w.nav.stats().builds, 2u) << "the same roof again reuses its mesh";
    }
}

} // namespace
} // namespace fieldops::testing
