#include "physics_test_world.hpp"

#include "host/audio/wav_writer.hpp"
#include "host/core/file_read.hpp"
#include "host/core/transform.hpp"
#include "host/mesh/gltf_test_files.hpp"
#include "host/mesh/mesh_library.hpp"
#include "host/physics/capsule_controller.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <string>

namespace fieldops::testing {
namespace {

using ::testing::HasSubstr;

// A content folder with a flat 40 m floor mesh and the bundled ramp: a wedge 2 m wide, from z = -2 (on the
// ground) to z = 2 (1 m up).
class MeshColliderTest : public ::testing::Test {
protected:
    MeshColliderTest() {
        content.write("meshes/floor.gltf", gltf_floor(20).dump());
        std::string problem;
        content.write("meshes/ramp.glb",
                      read_whole_file(source_dir() / "content" / "meshes" / "ramp.glb", problem).value_or(""));
        TriggerProbe::sink = &calls;
    }
    ~MeshColliderTest() override {
        TriggerProbe::sink = nullptr;
        t.world.end_scene();
    }

    LoadResult try_load(const std::string& objects) { return t.load_text(R"({ "objects": [ )" + objects + " ] }"); }
    void load(const std::string& objects) {
        const LoadResult r = try_load(objects);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t.step();
    }
    SceneObject& at(const std::string& path) { return *t.world.find_path(path); }
    // Where a ray straight down from 10 m over (x, z) meets something.
    std::optional<Hit> down(float x, float z) { return physics.raycast({x, 10, z}, {0, -1, 0}); }

    ScratchContent content;
    TestWorld t{physics_registry(), {"level0"}, content.dir(), 0.02};
    MeshLibrary meshes{content.dir()};
    BulletPhysics physics{t.world};
    ServiceHandle meshes_installed = t.world.install<MeshLibrary>(meshes);
    ServiceHandle physics_installed = t.world.install<PhysicsService>(physics);
    std::vector<std::string> calls;
};

// The ramp's surface height at z, in its own frame.
float ramp_height(float z) { return (z + 2.0f) / 4.0f; }

TEST_F(MeshColliderTest, RaysMeetTheTrianglesWithTheObjectsPoseAndScale) {
    // Each ramp's box of size would stand 9 m tall: a hit on it would be at y = 4.5 or more.
    load(
        R"({ "id": "Ramp", "components": [ { "type": "Collider", "shape": "mesh", "mesh": "mesh:ramp", "size": [9, 9, 9] } ] },
            { "id": "Tall", "position": [10, 0, 0], "scale": [1, 2, 1],
              "components": [ { "type": "Collider", "shape": "mesh", "mesh": "mesh:ramp", "size": [9, 9, 9] } ] },
            { "id": "Back", "position": [20, 0, 0], "rotation": [0, 180, 0],
              "components": [ { "type": "Collider", "shape": "mesh", "mesh": "mesh:ramp", "size": [9, 9, 9] } ] })");
    struct Case {
        const char* what;
        float x, z;
        std::optional<float> y; // none: the ray misses
        const char* object;
    };
    for (const Case& c : {Case{"low end", 0, -1.5f, ramp_height(-1.5f), "Ramp"},
                          Case{"high end", 0.5f, 1.5f, ramp_height(1.5f), "Ramp"},
                          Case{"past the wedge, inside its box", 0, -2.5f, std::nullopt, ""},
                          Case{"scaled twice as tall", 10, 1, 2 * ramp_height(1), "Tall"},
                          Case{"turned: rises toward -z", 20, -1, ramp_height(1), "Back"}}) {
        SCOPED_TRACE(c.what);
        const std::optional<Hit> hit = down(c.x, c.z);
        ASSERT_EQ(hit.has_value(), c.y.has_value());
        if (!hit) continue;
        EXPECT_NEAR(hit->point.y, *c.y, 1e-3f);
        EXPECT_NEAR(hit->distance, 10 - *c.y, 1e-3f);
        EXPECT_EQ(hit->object->name(), c.object);
        EXPECT_EQ(hit->collider, at(c.object).get_component<Collider>());
        EXPECT_GT(hit->normal.y, 0.9f); // the slope, not a side
    }
    // A ray along the ground runs into the ramp's high end face from behind.
    const std::optional<Hit> side = physics.raycast({0, 0.5f, 10}, {0, 0, -1});
    ASSERT_TRUE(side);
    EXPECT_NEAR(side->point.z, 2.0f, 1e-3f);
    EXPECT_NEAR(side->normal.z, 1.0f, 1e-3f);
}

TEST_F(MeshColliderTest, WithoutAMeshOrOnABodyItCollidesAsItsBox) {
    load(R"({ "id": "Plain", "components": [ { "type": "Collider", "shape": "mesh", "size": [2, 1, 2] } ] },
            { "id": "Crate", "position": [20, 0, 0], "components": [ { "type": "Body", "kinematic": true },
              { "type": "Collider", "size": [2, 1, 2] } ] })");
    ASSERT_TRUE(down(0, 0));
    EXPECT_NEAR(down(0, 0)->point.y, 0.5f, 1e-3f);
    // Game code turns the body's box into a mesh: a moving mesh is not supported, so it stays a box.
    Collider& crate = *at("Crate").get_component<Collider>();
    crate.shape = ColliderShape::Mesh;
    crate.mesh = MeshRef{"ramp"};
    t.step();
    ASSERT_TRUE(down(20, -0.5f));
    EXPECT_NEAR(down(20, -0.5f)->point.y, 0.5f, 1e-3f);
    // A static one made a mesh the same way takes the ramp's triangles at once.
    Collider& plain = *at("Plain").get_component<Collider>();
    plain.mesh = MeshRef{"ramp"};
    t.step();
    ASSERT_TRUE(down(0, -1.5f));
    EXPECT_NEAR(down(0, -1.5f)->point.y, ramp_height(-1.5f), 1e-3f);
}

TEST_F(MeshColliderTest, ACharacterStandsOnTheRampAndWalksUpIt) {
    load(R"({ "id": "Floor", "components": [ { "type": "Collider", "shape": "mesh", "mesh": "mesh:floor" } ] },
            { "id": "Ramp", "components": [ { "type": "Collider", "shape": "mesh", "mesh": "mesh:ramp" } ] },
            { "id": "Player", "position": [0, 3, 0], "components": [
              { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
              { "type": "CapsuleController", "radius": 0.4, "height": 2 } ] })");
    CapsuleController& controller = *at("Player").get_component<CapsuleController>();
    const auto y = [&] { return at("Player").transform().position().y; };
    for (int i = 0; i < 5; ++i) controller.move({0, -1.0f, 0});
    EXPECT_TRUE(controller.grounded());
    // The foot sphere rests on the slope: its centre r / cos(slope) above the surface under it.
    const float slope = std::atan(0.25f);
    const float standing = ramp_height(0) + 0.4f / std::cos(slope) + (1.0f - 0.4f);
    EXPECT_NEAR(y(), standing, 0.03f);
    // Walking up toward +z, pressed down as gravity would: the character rises with the ramp and stays on it.
    for (int i = 0; i < 10; ++i) controller.move({0, -0.05f, 0.1f});
    EXPECT_TRUE(controller.grounded());
    EXPECT_NEAR(at("Player").transform().position().z, 1.0f, 0.05f);
    EXPECT_NEAR(y(), standing + 0.25f, 0.05f);
    // Off the low end onto the flat floor mesh.
    for (int i = 0; i < 40; ++i) controller.move({0, -0.05f, -0.1f});
    EXPECT_TRUE(controller.grounded());
    EXPECT_NEAR(y(), 1.0f, 0.03f);
}

TEST_F(MeshColliderTest, AMeshTriggerIsItsMeshsHull) {
    // A small ball wholly inside the wedge touches none of its triangles; the zone still holds it.
    load(
        R"({ "id": "Zone", "components": [ { "type": "Collider", "shape": "mesh", "mesh": "mesh:ramp", "trigger": true },
                                            { "type": "TriggerProbe" } ] },
            { "id": "Ball", "position": [0, 3, 0.5], "components": [ { "type": "Body", "kinematic": true },
              { "type": "Collider", "shape": "sphere", "radius": 0.1 } ] })");
    calls.clear();
    t.step();
    EXPECT_TRUE(calls.empty());
    at("Ball").transform().set_position({0, 0.25f, 0.5f});
    t.step();
    EXPECT_THAT(calls, ::testing::Contains("Zone enter Ball"));
}

TEST_F(MeshColliderTest, TheNavigationGeometryHasTheMeshsTriangles) {
    load(R"({ "id": "Ramp", "position": [5, 0, 0], "components": [
              { "type": "Collider", "shape": "mesh", "mesh": "mesh:ramp" } ] })");
    const std::vector<Triangle> soup = physics.static_triangles();
    ASSERT_EQ(soup.size(), 8u); // base, high end and slope two each, a side each
    float top = 0;
    for (const Triangle& tri : soup)
        for (const Vec3& v : {tri.a, tri.b, tri.c}) {
            EXPECT_NEAR(std::abs(v.x - 5), 1.0f, 1e-4f);
            top = std::max(top, v.y);
        }
    EXPECT_NEAR(top, 1.0f, 1e-4f);
}

// A mesh collider is level geometry: with a Body on its object the scene says so at the field that made it.
TEST_F(MeshColliderTest, AMeshColliderOnABodyIsASceneProblem) {
    struct Case {
        const char* what;
        std::string objects;
        const char* problem; // empty: loads clean
        int line;
    };
    const Case cases[] = {
        {.what = "mesh collider with a body",
         .objects = R"({ "id": "Box", "components": [ { "type": "Body" },
                 { "type": "Collider", "shape": "mesh", "mesh": "mesh:ramp" } ] })",
         .problem = "object \"Box\" Collider.shape: a mesh collider is static level geometry and cannot be on an "
                    "object with a Body",
         .line = 2},
        {.what = "body after the collider",
         .objects = R"({ "id": "Box", "components": [
                 { "type": "Collider", "mesh": "mesh:ramp",
                   "shape": "mesh" }, { "type": "Body" } ] })",
         .problem = "cannot be on an object with a Body",
         .line = 3},
        {.what = "mesh shape without a mesh on a body",
         .objects = R"({ "id": "Box", "components": [ { "type": "Body" },
                 { "type": "Collider", "shape": "mesh" } ] })",
         .problem = "",
         .line = 0},
        {.what = "a mesh named on a box collider",
         .objects = R"({ "id": "Box", "components": [ { "type": "Body" },
                 { "type": "Collider", "mesh": "mesh:ramp" } ] })",
         .problem = "",
         .line = 0},
        {.what = "static mesh under a body's object",
         .objects = R"({ "id": "Cart", "components": [ { "type": "Body" } ],
                 "children": [ { "id": "Bed", "components": [ { "type": "Collider", "shape": "mesh",
                 "mesh": "mesh:ramp" } ] } ] })",
         .problem = "",
         .line = 0},
        {.what = "a mesh that is not there",
         .objects =
             R"({ "id": "Box", "components": [ { "type": "Collider", "shape": "mesh", "mesh": "mesh:nothing" } ] })",
         .problem = "Collider.mesh: no mesh named \"nothing\" under content/meshes",
         .line = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadResult r = try_load(c.objects);
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(r.problems.empty()) << r.problems.front().text;
            continue;
        }
        ASSERT_EQ(r.problems.size(), 1u) << r.problems.front().text;
        EXPECT_THAT(r.problems[0].text, HasSubstr(c.problem));
        EXPECT_EQ(r.problems[0].line, c.line);
    }
}

} // namespace
} // namespace fieldops::testing
