#pragma once

#include "host/core/math.hpp"

#include <cstdint>
#include <optional>

namespace fieldops {

// What the crowd needs of one agent, re-read every step so that a change of speed takes at once.
struct NavAgentParams {
    float radius = 0.5f;            // m, > 0
    float height = 2.0f;            // m, > 0
    float speed = 3.5f;             // m/s, >= 0
    float acceleration = 8.0f;      // m/s^2, >= 0
    float stopping_distance = 0.0f; // m, >= 0
};

// Where one agent of the crowd stands and goes, after the last crowd update.
struct NavAgentState {
    Vec3 position{0.0f};  // on the mesh surface
    Vec3 velocity{0.0f};  // m/s
    bool on_mesh = false; // in the crowd
    bool has_path = false;
    float remaining_distance = 0.0f; // m
};

// Counters for tests and benches: how the mesh came and what the crowd's searches cost.
struct NavStats {
    std::uint64_t builds = 0;        // meshes built from the level geometry
    std::uint64_t cache_reads = 0;   // meshes read back from the cache on disk
    std::uint64_t cache_rejects = 0; // cache files found damaged or foreign, and rebuilt
    std::uint64_t path_requests = 0; // path searches handed to the crowd
    std::uint64_t replans = 0;       // searches redone for an agent that made no progress
    std::uint64_t crowd_updates = 0;
    int max_requests_in_frame = 0; // the most searches handed to the crowd in one frame
};

// The scene's navigation mesh and the crowd walking it. The mesh is built once per scene load from the
// physics service's static geometry with the scene's settings.navmesh, when the scene has a NavAgent or that
// block. Agents join with the position of their object; the crowd moves them once per physics step.
class NavigationService {
public:
    virtual ~NavigationService() = default;

    // Whether the scene has a navigation mesh (building it now when it is due and not built yet).
    virtual bool has_mesh() = 0;
    // The nearest point on the mesh within the search box around p.
    virtual std::optional<Vec3> nearest_point(Vec3 p) = 0;
    virtual const NavStats& stats() const = 0;

    // The crowd, for NavAgent. An agent keeps its slot while it is enabled; it stands off the mesh (and joins
    // the crowd when a mesh comes) when no polygon is near it.
    virtual int add_agent(const NavAgentParams& params, Vec3 position) = 0;
    virtual void remove_agent(int slot) = 0;
    // Sends the agent to target; the point it goes to on the mesh, or none when no polygon is near target.
    virtual std::optional<Vec3> move_agent(int slot, Vec3 target) = 0;
    virtual void stop_agent(int slot) = 0; // drops the destination
    virtual void warp_agent(int slot, Vec3 position) = 0;
    // Moves the crowd once per physics step (the first agent to ask in a step moves it), with the agent's
    // current params; then its state.
    virtual NavAgentState step_agent(int slot, const NavAgentParams& params, bool stopped) = 0;
    virtual NavAgentState agent_state(int slot) const = 0;
};

} // namespace fieldops
