#pragma once

#include "flow/flow_test_world.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "missions/timed_test_world.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops::testing {

// A level given as text, as the timed missions' tests play one, with "Use" pressed for a frame at a time.
struct InteractionTest : TimedTest {
    // One frame with "Use" going down in it, then up again.
    void press_use() {
        use.held = use.down = true;
        t->step();
        use.held = use.down = false;
    }
    std::vector<std::string> missing_lines() const {
        std::vector<std::string> out;
        for (const std::string& e : t->events())
            if (e.starts_with("missing")) out.push_back(e);
        return out;
    }
};

// The player as the pick-ups and sliding doors find it: the main camera's controller names a player object
// carrying a PlayerStatus and a motor with its capsule. The camera's controller is switched off: only its
// playerObj is read.
inline std::string player_objects() {
    return R"(
        { "id": "Player", "tag": "Player", "position": [0, 1, -20], "components": [
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 1.8 },
            { "type": "PlayerMotor", "capsule": "@Player/Collider", "enabled": false },
            { "type": "PlayerStatus", "enabled": false } ] },
        { "id": "Camera", "position": [0, 1, -20], "components": [
            { "type": "Camera", "main": true },
            { "type": "CameraControl", "playerObj": "@Player", "enabled": false } ] })";
}

} // namespace fieldops::testing
