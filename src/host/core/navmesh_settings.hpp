#pragma once

#include "host/core/field_traits.hpp"

namespace fieldops {

// The scene's settings.navmesh: the agent the navigation mesh is built for and the grid it is built on.
// Kept in the core so that the loader checks exactly what the navigation service reads.
struct NavMeshSettings {
    float agentRadius = 0.4f;    // m, (0, 100]: the mesh keeps this far from walls
    float agentHeight = 1.8f;    // m, (0, 100]: head room a walkable cell needs
    float agentClimb = 0.4f;     // m, [0, 100], at most agentHeight: the highest ledge walked up
    float agentMaxSlope = 45.0f; // degrees, [0, 89]: the steepest walkable ground
    float cellSize = 0.2f;       // m, [0.01, 10], at most agentRadius: the grid's cell across
};

// The settings.navmesh block of a scene's settings (defaults for what it leaves out, or all of them when the
// block is missing or malformed: a malformed one never loads, the loader reports it).
NavMeshSettings navmesh_settings(const Json& scene_settings);

// Checks settings.navmesh at `at`: an object of the keys above, each a finite number in its range, a climb
// no higher than the agent and a cell no larger than its radius. Problems go to ctx with their position.
void check_navmesh_settings(const JsonAt& at, LoadContext& ctx);

} // namespace fieldops
