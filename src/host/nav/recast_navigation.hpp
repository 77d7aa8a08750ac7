#pragma once

#include "host/core/frame_service.hpp"
#include "host/nav/navigation_service.hpp"
#include "host/nav/navmesh_cache.hpp"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;

namespace fieldops {

class Scene;
class World;

// How the crowd is run; the same for every level.
struct NavCrowdParams {
    int maxAgents = 512;           // agents, >= 1: the crowd is sized once, at the mesh's build
    float maxAgentRadius = 2.0f;   // m, > 0: larger agents are treated as this large
    int maxRequestsPerFrame = 8;   // path searches handed to the crowd per frame, >= 1; the rest wait
    float arrivalDistance = 0.1f;  // m, >= 0: added to stoppingDistance, where a path is finished
    float replanAfter = 2.0f;      // s, > 0: without progress toward a reachable destination, search again
    float progressDistance = 0.1f; // m, > 0: what counts as progress
    Vec3 placementHalfExtents{1.0f, 2.0f, 1.0f};   // m, each > 0: how far from the mesh an agent may stand and join
    Vec3 destinationHalfExtents{2.0f, 4.0f, 2.0f}; // m, each > 0: how far from the mesh a destination is taken to it
    int queryNodes = 2048;                         // nodes, [1, 65535]: the service's own nearest-point searches
};

// The navigation service on Recast and Detour: the mesh built (or read from the cache) once per scene load,
// its connected islands, and one dtCrowd. A destination on another island than the agent's is known
// unreachable at once and never searched for, so it costs no frame anything.
class RecastNavigation final : public NavigationService, public FrameService {
public:
    // cache_folder: where built meshes are kept between runs; empty keeps them in memory only.
    RecastNavigation(World& world, std::filesystem::path cache_folder, NavCrowdParams params = {});
    RecastNavigation(const RecastNavigation&) = delete;
    RecastNavigation& operator=(const RecastNavigation&) = delete;
    ~RecastNavigation() override;

    bool has_mesh() override;
    std::optional<Vec3> nearest_point(Vec3 p) override;
    const NavStats& stats() const override { return stats_; }

    int add_agent(const NavAgentParams& params, Vec3 position) override;
    void remove_agent(int slot) override;
    std::optional<Vec3> move_agent(int slot, Vec3 target) override;
    void stop_agent(int slot) override;
    void warp_agent(int slot, Vec3 position) override;
    NavAgentState step_agent(int slot, const NavAgentParams& params, bool stopped) override;
    NavAgentState agent_state(int slot) const override;

    // FrameService
    void scene_changed() override;
    void after_updates() override; // the mesh's edges as debug shapes, when debug drawing is on

    const NavMeshCache& cache() const { return cache_; }
    // Polygons of the mesh; 0 without one.
    int polygon_count() const;

private:
    struct Slot {
        bool used = false;
        int crowd = -1; // index in the crowd; -1 off the mesh
        NavAgentParams params;
        bool stopped = false;
        Vec3 position{0.0f}; // where it stands (on the mesh once in the crowd)
        Vec3 velocity{0.0f};
        bool has_target = false;
        bool reachable = false;
        bool request_due = false; // a search to hand over to the crowd
        std::uint64_t target_ref = 0;
        Vec3 target{0.0f};
        float remaining = 0.0f;
        float best_remaining = std::numeric_limits<float>::infinity();
        float stalled_for = 0.0f; // s without progress
        std::uint64_t frame = ~std::uint64_t{0};
        int steps_in_frame = 0;
    };
    struct Detour;

    // Mesh for the current scene: read from the cache or built, when the key of its geometry changed.
    void prepare_mesh();
    void ensure_prepared();
    void drop_mesh();
    bool scene_wants_mesh() const;
    void find_islands();
    int island_of(std::uint64_t ref) const;
    void join_crowd(Slot& s, int slot);
    void aim(Slot& s);
    void update_crowd();
    // The phases of one crowd update.
    void push_params();
    void hand_over_requests();
    void read_back(float dt);
    NavAgentState state_of(const Slot& s) const;

    World& world_;
    NavMeshCache cache_;
    NavCrowdParams params_;
    NavStats stats_;
    std::unique_ptr<Detour> detour_;
    bool prepared_ = false;                // the mesh of the current scene was built or found wanting
    const Scene* started_scene_ = nullptr; // the last scene scene_changed() saw
    std::uint64_t mesh_key_ = 0;
    std::vector<int> islands_; // per polygon of the one tile
    std::vector<Slot> slots_;
    std::vector<int> free_slots_;
    std::vector<int> slot_of_crowd_; // crowd index to slot
    std::uint64_t frame_ = ~std::uint64_t{0};
    int crowd_steps_in_frame_ = 0;
    int requests_in_frame_ = 0;
    std::size_t request_cursor_ = 0; // where the next frame's hand-over starts, so none waits for ever
    bool full_logged_ = false;
};

} // namespace fieldops
