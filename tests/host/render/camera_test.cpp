#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/render/camera.hpp"
#include "host/render/render_components.hpp"
#include "support/scene_lookup.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace fieldops::testing {
namespace {

// Asks for the main camera as soon as it is activated, as an NPC does to find the player.
class CameraSeeker final : public Component {
public:
    Camera* seen = nullptr;
    static void describe(ClassInfo<CameraSeeker>&) {}

protected:
    void on_activate() override { seen = main_camera(world()); }
};

const Registry& camera_registry() {
    static const Registry registry = [] {
        Registry r;
        register_render_components(r);
        r.add<CameraSeeker>("CameraSeeker");
        return r;
    }();
    return registry;
}

// The main camera as the definition reads: the first active, enabled Camera with main set, in scene order.
Camera* main_camera_by_scan(const World& world) {
    if (world.scene() == nullptr) return nullptr;
    for (const auto& o : world.scene()->objects()) {
        if (!o->active_in_hierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* camera = dynamic_cast<Camera*>(c.get()); camera != nullptr && camera->enabled() && camera->main)
                return camera;
    }
    return nullptr;
}

std::string name_of(const Camera* camera) { return camera == nullptr ? "none" : camera->owner().path(); }

// Three main cameras and one plain one: A switched off, B under a parent, two on C (the first not main).
const char* const k_cameras = R"({ "objects": [
    { "id": "A", "active": false, "components": [ { "type": "Camera", "main": true } ] },
    { "id": "Rig", "children": [ { "id": "B", "components": [ { "type": "Camera", "main": true } ] } ] },
    { "id": "C", "components": [ { "type": "Camera" }, { "type": "Camera", "main": true } ] } ] })";

Camera& camera(const World& world, const std::string& path, std::size_t index = 0) {
    return *object_at(world, path).get_components<Camera>().at(index);
}

// Each step changes the scene the way game code can, at run time; after each, the look-up names the camera the
// definition does.
TEST(MainCamera, FollowsCamerasAsTheyStartAndStopRunning) {
    struct Step {
        const char* what;
        std::function<void(World&)> change;
        const char* expected;
    };
    const Step steps[] = {
        {"at the start: A is off, B comes first", [](World&) {}, "Rig/B"},
        {"A switched on comes before B", [](World& w) { object_at(w, "A").set_active(true); }, "A"},
        {"A's camera disabled", [](World& w) { camera(w, "A").set_enabled(false); }, "Rig/B"},
        {"B's parent switched off", [](World& w) { object_at(w, "Rig").set_active(false); }, "C"},
        {"C's main camera not main any more", [](World& w) { camera(w, "C", 1).main = false; }, "none"},
        {"C's first camera made main", [](World& w) { camera(w, "C", 0).main = true; }, "C"},
        {"B's parent back on", [](World& w) { object_at(w, "Rig").set_active(true); }, "Rig/B"},
        {"A's camera enabled again", [](World& w) { camera(w, "A").set_enabled(true); }, "A"},
        {"A destroyed", [](World& w) { w.destroy(&object_at(w, "A")); }, "Rig/B"},
        {"a copy of C made at run time comes after C",
         [](World& w) {
             object_at(w, "Rig").set_active(false);
             SceneObject& original = object_at(w, "C");
             w.instantiate(original);
             for (Camera* c : original.get_components<Camera>()) c->main = false;
         },
         "C"}, // the copy, named C too, whose first camera is still main
    };
    TestWorld t(camera_registry());
    ASSERT_TRUE(t.load_text(k_cameras).problems.empty());
    t.step();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(t.world);
        t.step();
        EXPECT_EQ(main_camera(t.world), main_camera_by_scan(t.world));
        EXPECT_EQ(name_of(main_camera(t.world)), s.expected);
    }
    t.world.end_scene();
    EXPECT_EQ(main_camera(t.world), nullptr) << "no scene, no camera";
}

// At the start of a scene every object is active before any hook runs: a component placed before the camera
// finds it from its activation hook, ahead of the camera's own hooks.
TEST(MainCamera, IsFoundFromTheActivationOfAnObjectBeforeIt) {
    TestWorld t(camera_registry());
    ASSERT_TRUE(t.load_text(R"({ "objects": [
        { "id": "Npc", "components": [ { "type": "CameraSeeker" } ] },
        { "id": "Eye", "components": [ { "type": "Camera", "main": true } ] } ] })")
                    .problems.empty());
    t.step();
    EXPECT_EQ(name_of(component_at<CameraSeeker>(t.world, "Npc").seen), "Eye");
}

// Two worlds running side by side each see only their own cameras.
TEST(MainCamera, IsPerWorld) {
    TestWorld first(camera_registry());
    TestWorld second(camera_registry());
    ASSERT_TRUE(first.load_text(k_cameras).problems.empty());
    ASSERT_TRUE(second
                    .load_text(R"({ "objects": [
        { "id": "Only", "components": [ { "type": "Camera", "main": true } ] } ] })")
                    .problems.empty());
    first.step();
    second.step();
    EXPECT_EQ(name_of(main_camera(first.world)), "Rig/B");
    EXPECT_EQ(name_of(main_camera(second.world)), "Only");
    second.world.end_scene();
    EXPECT_EQ(name_of(main_camera(first.world)), "Rig/B");
    EXPECT_EQ(main_camera(second.world), nullptr);
}

} // namespace
} // namespace fieldops::testing
