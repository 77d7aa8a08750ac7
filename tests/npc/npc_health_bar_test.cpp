/*
 * Checks a health bar that takes its maximum from the hit points found when it starts, follows
 * them afterwards, and turns its canvas to the main camera. The bar is loaded switched off, and
 * each test enables it when the health is as the case needs, then steps a frame before reading the
 * slider.
 */
#include "npc_framework_rig.hpp"

#include "host/ui/slider.hpp"
#include "npc/npc_health_bar.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using NpcHealthBarTest = NpcFrameworkRig;

// An NPC 10 m ahead of the main camera (at the origin) with 80 hit points and its bar on a canvas above it;
// the bar starts switched off, so that the test hurts the NPC first.
const std::string k_npc_with_bar = R"(, { "id": "Npc", "position": [0, 0, 10], "components": [
        { "type": "CharacterHealth", "hitPoints": 80 }, { "type": "NpcHealthBar", "enabled": false } ],
      "children": [ { "id": "Bar", "position": [0, 2, 0], "components": [ { "type": "Canvas", "worldSpace": true } ],
          "children": [ { "id": "Fill", "components": [ { "type": "Slider", "maxValue": 1 } ] } ] } ] })";

TEST_F(NpcHealthBarTest, TheBarIsFullAtTheHitPointsItStartedWithAndFollowsThem) {
    load(k_npc_with_bar);
    // Damage before the bar starts separates the two possible maximums: 80 - 30 = 50 is expected,
    // not 80. The later hit leaves 50 - 20 = 30.
    get<CharacterHealth>("Npc").ApplyDamage(30.0f);
    get<NpcHealthBar>("Npc").set_enabled(true);
    t.step();
    const Slider& slider = get<Slider>("Npc/Bar/Fill");
    EXPECT_EQ(get<NpcHealthBar>("Npc").slider, &slider) << "found under its canvas";
    EXPECT_FLOAT_EQ(slider.maxValue, 50.0f) << "the hit points at its start, not the initial ones";
    EXPECT_FLOAT_EQ(slider.value, 50.0f);

    get<CharacterHealth>("Npc").ApplyDamage(20.0f);
    t.step();
    EXPECT_FLOAT_EQ(slider.value, 30.0f);
    EXPECT_FLOAT_EQ(slider.maxValue, 50.0f) << "taken once";
}

TEST_F(NpcHealthBarTest, TheCanvasFacesTheMainCameraWhileThereIsOne) {
    load(k_npc_with_bar);
    get<NpcHealthBar>("Npc").set_enabled(true);
    t.step();
    const Transform& bar = at("Npc/Bar").transform();
    const Vec3 to_camera = glm::normalize(Vec3{0.0f} - bar.position());
    // A dot product above 0.9999 allows less than one degree between the two directions.
    EXPECT_GT(glm::dot(bar.forward(), to_camera), 0.9999f);

    at("Camera").set_active(false);
    // Moving the NPC sideways changes the direction to the camera's place, so a canvas that still
    // turned would end up with another rotation.
    at("Npc").transform().set_position({5.0f, 0.0f, 10.0f});
    const Quat before = bar.rotation();
    get<CharacterHealth>("Npc").ApplyDamage(10.0f);
    t.step();
    EXPECT_EQ(bar.rotation(), before) << "no main camera: no turning";
    EXPECT_FLOAT_EQ(get<Slider>("Npc/Bar/Fill").value, 70.0f) << "but the value goes on";
}

} // namespace
} // namespace fieldops::testing
