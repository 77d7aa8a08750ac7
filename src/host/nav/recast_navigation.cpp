#include "host/nav/recast_navigation.hpp"

#include "host/core/navmesh_settings.hpp"
#include "host/core/scene.hpp"
#include "host/core/world.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/nav/navmesh_build.hpp"
#include "host/physics/physics_service.hpp"
#include "host/render/debug_shapes.hpp"

#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fieldops {

namespace {

constexpr float k_step = static_cast<float>(Clock::kPhysicsStep); // s: the crowd moves with physics
constexpr float k_same_target = 1e-3f;                            // m: a destination asked again
constexpr float k_avoid_range_radii = 12.0f;                      // agent radii: neighbours it steers around
constexpr float k_optimise_range_radii = 30.0f;                   // agent radii: how far ahead its path is straightened
constexpr float k_separation_weight = 2.0f;
const Color k_edge_colour{0.1f, 0.8f, 1.0f, 1.0f};
constexpr float k_edge_lift = 0.05f; // m above the mesh, so the edges are not buried in the floor

struct FreeNavMesh {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct FreeQuery {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct FreeCrowd {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

Vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

} // namespace

// Declared in this order so the crowd goes before the mesh it walks.
struct RecastNavigation::Detour {
    std::unique_ptr<dtNavMesh, FreeNavMesh> mesh;
    std::unique_ptr<dtNavMeshQuery, FreeQuery> query;
    std::unique_ptr<dtCrowd, FreeCrowd> crowd;
    dtQueryFilter filter;
};

RecastNavigation::RecastNavigation(World& world, std::filesystem::path cache_folder, NavCrowdParams params)
    : world_(world), cache_(std::move(cache_folder)), params_(params) {
    slot_of_crowd_.assign(static_cast<std::size_t>(std::max(params_.maxAgents, 1)), -1);
}

RecastNavigation::~RecastNavigation() = default;

bool RecastNavigation::scene_wants_mesh() const {
    const Scene* scene = world_.scene();
    if (scene == nullptr) return false;
    if (scene->settings().is_object() && scene->settings().contains("navmesh")) return true;
    if (scene->first_component_of<NavAgent>() != nullptr) return true;
    for (const auto& t : scene->templates())
        if (t->get_component<NavAgent>() != nullptr) return true;
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; });
}

void RecastNavigation::scene_changed() {
    started_scene_ = world_.scene();
    if (scene_wants_mesh()) {
        prepare_mesh();
    } else {
        drop_mesh();
        prepared_ = false; // an agent made later still gets one
    }
}

void RecastNavigation::drop_mesh() {
    for (Slot& s : slots_) s.crowd = -1;
    std::fill(slot_of_crowd_.begin(), slot_of_crowd_.end(), -1);
    detour_.reset();
    islands_.clear();
    mesh_key_ = 0;
}

void RecastNavigation::prepare_mesh() {
    prepared_ = true;
    const Scene* scene = world_.scene();
    PhysicsService* physics = world_.service<PhysicsService>();
    if (scene == nullptr || physics == nullptr) {
        drop_mesh();
        return;
    }
    const std::vector<Triangle> triangles = physics->static_triangles();
    const NavMeshSettings settings = navmesh_settings(scene->settings());
    const std::uint64_t key = navmesh_key(triangles, settings);
    if (detour_ && key == mesh_key_) return; // the same level again: the mesh in memory is its mesh
    drop_mesh();

    std::vector<unsigned char> data;
    const NavMeshCache::Read read = cache_.read(scene->name(), key, data);
    if (read == NavMeshCache::Read::Rejected) ++stats_.cache_rejects;
    const bool from_cache = read == NavMeshCache::Read::Hit;
    if (!from_cache) {
        std::string error;
        data = build_navmesh_data(triangles, settings, error);
        if (data.empty()) {
            world_.log().runtime("navigation mesh of " + scene->name() + " not built: " + error);
            return;
        }
        ++stats_.builds;
        cache_.write(scene->name(), key, data);
    }

    auto d = std::make_unique<Detour>();
    d->mesh.reset(dtAllocNavMesh());
    // Detour takes the bytes as its own and frees them with the mesh.
    auto* owned = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!d->mesh || owned == nullptr) {
        dtFree(owned);
        return;
    }
    std::memcpy(owned, data.data(), data.size());
    if (dtStatusFailed(d->mesh->init(owned, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        dtFree(owned);
        if (!from_cache) {
            world_.log().runtime("navigation mesh of " + scene->name() + " not usable");
            return;
        }
        // Its checksum held, so another build of Detour wrote it: build the mesh afresh.
        ++stats_.cache_rejects;
        std::error_code ec;
        std::filesystem::remove(cache_.file_for(scene->name()), ec);
        prepare_mesh();
        return;
    }
    if (from_cache) ++stats_.cache_reads;
    d->query.reset(dtAllocNavMeshQuery());
    d->crowd.reset(dtAllocCrowd());
    if (!d->query || dtStatusFailed(d->query->init(d->mesh.get(), params_.queryNodes)) || !d->crowd ||
        !d->crowd->init(params_.maxAgents, params_.maxAgentRadius, d->mesh.get()))
        return;
    detour_ = std::move(d);
    mesh_key_ = key;
    find_islands();
    // Agents that joined before the mesh was there (or on the last scene's) join this one where they stand.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.used) continue;
        join_crowd(s, static_cast<int>(i));
        if (!s.has_target) continue;
        const Vec3 asked = s.target;
        s.has_target = false;
        move_agent(static_cast<int>(i), asked);
    }
}

// While a scene starts, its objects are activated one by one: a mesh built then would miss the colliders of
// the objects after the first agent. Until the scene has started, the mesh waits for scene_changed().
void RecastNavigation::ensure_prepared() {
    if (!prepared_ && world_.scene() != nullptr && world_.scene() == started_scene_) prepare_mesh();
}

bool RecastNavigation::has_mesh() {
    ensure_prepared();
    return detour_ != nullptr;
}

int RecastNavigation::polygon_count() const {
    if (!detour_) return 0;
    const dtNavMesh& mesh = *detour_->mesh;
    int n = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile != nullptr && tile->header != nullptr) n += tile->header->polyCount;
    }
    return n;
}

// Connected pieces of the mesh by flood fill over the polygons' links: same piece, reachable.
void RecastNavigation::find_islands() {
    islands_.clear();
    const dtNavMesh& mesh = *detour_->mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    if (tile == nullptr || tile->header == nullptr) return;
    const int count = tile->header->polyCount;
    islands_.assign(static_cast<std::size_t>(count), -1);
    std::vector<int> open;
    int island = 0;
    for (int start = 0; start < count; ++start) {
        if (islands_[start] >= 0) continue;
        islands_[start] = island;
        open.push_back(start);
        while (!open.empty()) {
            const int p = open.back();
            open.pop_back();
            for (unsigned int k = tile->polys[p].firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                unsigned int salt = 0, it = 0, ip = 0;
                mesh.decodePolyId(tile->links[k].ref, salt, it, ip);
                if (it != 0 || ip >= static_cast<unsigned int>(count) || islands_[ip] >= 0) continue;
                islands_[ip] = island;
                open.push_back(static_cast<int>(ip));
            }
        }
        ++island;
    }
}

int RecastNavigation::island_of(std::uint64_t ref) const {
    if (!detour_ || ref == 0) return -1;
    unsigned int salt = 0, it = 0, ip = 0;
    detour_->mesh->decodePolyId(static_cast<dtPolyRef>(ref), salt, it, ip);
    return it == 0 && ip < islands_.size() ? islands_[ip] : -1;
}

std::optional<Vec3> RecastNavigation::nearest_point(Vec3 p) {
    if (!has_mesh()) return std::nullopt;
    dtPolyRef ref = 0;
    float nearest[3];
    const float* half = &params_.destinationHalfExtents.x;
    if (dtStatusFailed(detour_->query->findNearestPoly(&p.x, half, &detour_->filter, &ref, nearest)) || ref == 0)
        return std::nullopt;
    return vec(nearest);
}

int RecastNavigation::add_agent(const NavAgentParams& params, Vec3 position) {
    ensure_prepared();
    int slot = 0;
    if (!free_slots_.empty()) {
        // The lowest free slot, so that the same order of joins gives the same slots.
        std::sort(free_slots_.begin(), free_slots_.end(), std::greater<>());
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        slot = static_cast<int>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s = Slot{};
    s.used = true;
    s.params = params;
    s.position = position;
    join_crowd(s, slot);
    return slot;
}

void RecastNavigation::join_crowd(Slot& s, int slot) {
    if (s.crowd >= 0 && detour_) {
        detour_->crowd->removeAgent(s.crowd);
        slot_of_crowd_[static_cast<std::size_t>(s.crowd)] = -1;
    }
    s.crowd = -1;
    s.velocity = Vec3{0.0f};
    if (!detour_) return;
    dtPolyRef ref = 0;
    float nearest[3];
    const float* half = &params_.placementHalfExtents.x;
    if (dtStatusFailed(detour_->query->findNearestPoly(&s.position.x, half, &detour_->filter, &ref, nearest)) ||
        ref == 0)
        return;
    dtCrowdAgentParams p{};
    apply_params(s, p);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0; // the crowd's default avoidance settings
    p.separationWeight = k_separation_weight;
    const int index = detour_->crowd->addAgent(nearest, &p);
    if (index < 0) {
        if (!full_logged_) world_.log().runtime("navigation crowd full: an agent stands off the mesh");
        full_logged_ = true;
        return;
    }
    s.crowd = index;
    s.position = vec(nearest);
    slot_of_crowd_[static_cast<std::size_t>(index)] = slot;
}

void RecastNavigation::remove_agent(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size() || !slots_[slot].used) return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (s.crowd >= 0 && detour_) {
        detour_->crowd->removeAgent(s.crowd);
        slot_of_crowd_[static_cast<std::size_t>(s.crowd)] = -1;
    }
    s = Slot{};
    free_slots_.push_back(slot);
}

void RecastNavigation::warp_agent(int slot, Vec3 position) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size() || !slots_[slot].used) return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.position = position;
    join_crowd(s, slot);
    if (s.has_target) aim(s);
}

std::optional<Vec3> RecastNavigation::move_agent(int slot, Vec3 target) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size() || !slots_[slot].used) return std::nullopt;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (!has_mesh()) {
        if (prepared_) return std::nullopt; // the scene has no mesh
        // Asked while the scene starts: kept as asked, taken to the mesh once it is there.
        s.has_target = true;
        s.reachable = false;
        s.target = target;
        return target;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    const float* half = &params_.destinationHalfExtents.x;
    if (dtStatusFailed(detour_->query->findNearestPoly(&target.x, half, &detour_->filter, &ref, nearest)) || ref == 0) {
        stop_agent(slot);
        return std::nullopt;
    }
    const Vec3 goal = vec(nearest);
    const Vec3 off = goal - s.target;
    if (s.has_target && s.reachable && ref == s.target_ref && glm::dot(off, off) < k_same_target * k_same_target)
        return goal; // asked again, as NPC routines do every pass: the search under way goes on
    s.has_target = true;
    s.target = goal;
    s.target_ref = ref;
    aim(s);
    return goal;
}

// Decides from the islands whether the target can be reached, and queues the search when it can.
void RecastNavigation::aim(Slot& s) {
    s.best_remaining = std::numeric_limits<float>::infinity();
    s.stalled_for = 0.0f;
    s.remaining = glm::length(s.target - s.position);
    const dtCrowdAgent* ag = s.crowd >= 0 ? detour_->crowd->getAgent(s.crowd) : nullptr;
    const int from = ag != nullptr ? island_of(ag->corridor.getFirstPoly()) : -1;
    s.reachable = from >= 0 && from == island_of(s.target_ref);
    s.request_due = s.reachable;
    if (!s.reachable && s.crowd >= 0) detour_->crowd->resetMoveTarget(s.crowd);
}

void RecastNavigation::stop_agent(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size() || !slots_[slot].used) return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.has_target = false;
    s.reachable = false;
    s.request_due = false;
    s.remaining = 0.0f;
    if (s.crowd >= 0 && detour_) detour_->crowd->resetMoveTarget(s.crowd);
}

// Every agent calls this in its physics step; the first of a step moves the whole crowd, so the crowd moves
// once per physics step whatever the number of agents, and each agent reads where it now stands.
NavAgentState RecastNavigation::step_agent(int slot, const NavAgentParams& params, bool stopped) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size() || !slots_[slot].used) return {};
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.params = params;
    s.stopped = stopped;
    const std::uint64_t frame = world_.frame();
    if (s.frame != frame) {
        s.frame = frame;
        s.steps_in_frame = 0;
    }
    ++s.steps_in_frame;
    if (frame_ != frame) {
        frame_ = frame;
        crowd_steps_in_frame_ = 0;
        requests_in_frame_ = 0;
    }
    if (s.steps_in_frame > crowd_steps_in_frame_) {
        ++crowd_steps_in_frame_;
        update_crowd();
    }
    return state_of(s);
}

void RecastNavigation::update_crowd() {
    if (!detour_) return;
    push_params();
    hand_over_requests();
    detour_->crowd->update(k_step, nullptr);
    read_back(k_step);
    ++stats_.crowd_updates;
}

// What the agent's component asks of the crowd: its size, speed and the ranges that scale with its radius.
void RecastNavigation::apply_params(const Slot& s, dtCrowdAgentParams& p) const {
    p.radius = std::min(s.params.radius, params_.maxAgentRadius);
    p.height = s.params.height;
    p.maxAcceleration = s.params.acceleration;
    p.maxSpeed = s.stopped ? 0.0f : s.params.speed;
    p.collisionQueryRange = p.radius * k_avoid_range_radii;
    p.pathOptimizationRange = p.radius * k_optimise_range_radii;
}

void RecastNavigation::push_params() {
    for (const Slot& s : slots_) {
        if (!s.used || s.crowd < 0) continue;
        dtCrowdAgentParams p = detour_->crowd->getAgent(s.crowd)->params;
        apply_params(s, p);
        detour_->crowd->updateAgentParameters(s.crowd, &p);
    }
}

// At most maxRequestsPerFrame searches start per frame, taken in slot order from where the last one
// stopped; the crowd then spends at most its own iteration budget on them per update (a short search of a
// few polygons for each new request, then a capped number of iterations of its path queue).
void RecastNavigation::hand_over_requests() {
    const std::size_t n = slots_.size();
    if (n == 0) return;
    const std::size_t start = request_cursor_;
    for (std::size_t k = 0; k < n && requests_in_frame_ < params_.maxRequestsPerFrame; ++k) {
        const std::size_t i = (start + k) % n;
        Slot& s = slots_[i];
        if (!s.used || !s.request_due || s.crowd < 0) continue;
        const float* target = &s.target.x;
        detour_->crowd->requestMoveTarget(s.crowd, static_cast<dtPolyRef>(s.target_ref), target);
        s.request_due = false;
        ++requests_in_frame_;
        ++stats_.path_requests;
        request_cursor_ = (i + 1) % n;
    }
    stats_.max_requests_in_frame = std::max(stats_.max_requests_in_frame, requests_in_frame_);
}

void RecastNavigation::read_back(float dt) {
    for (Slot& s : slots_) {
        if (!s.used || s.crowd < 0) continue;
        const dtCrowdAgent* ag = detour_->crowd->getAgent(s.crowd);
        s.position = vec(ag->npos);
        s.velocity = vec(ag->vel);
        if (!s.has_target || !s.reachable) continue;
        // Along the corners the crowd steers by, then straight on when they stop short of the end.
        float remaining = 0.0f;
        Vec3 from = s.position;
        bool reached_end = false;
        for (int c = 0; c < ag->ncorners; ++c) {
            const Vec3 corner = vec(&ag->cornerVerts[static_cast<std::ptrdiff_t>(c) * 3]);
            remaining += glm::length(corner - from);
            from = corner;
            reached_end = (ag->cornerFlags[c] & DT_STRAIGHTPATH_END) != 0;
        }
        if (!reached_end) remaining += glm::length(s.target - from);
        s.remaining = remaining;
        if (remaining <= s.params.stopping_distance + params_.arrivalDistance) {
            detour_->crowd->resetMoveTarget(s.crowd);
            s.has_target = false;
            s.request_due = false;
            s.remaining = 0.0f;
            continue;
        }
        // No progress for a while toward a reachable destination: a fresh search (a crowd blocked a door,
        // the corridor went stale).
        if (s.stopped || s.params.speed <= 0.0f || s.request_due) continue;
        if (remaining < s.best_remaining - params_.progressDistance) {
            s.best_remaining = remaining;
            s.stalled_for = 0.0f;
        } else if ((s.stalled_for += dt) >= params_.replanAfter) {
            s.request_due = true;
            s.stalled_for = 0.0f;
            s.best_remaining = std::numeric_limits<float>::infinity();
            ++stats_.replans;
        }
    }
}

NavAgentState RecastNavigation::state_of(const Slot& s) const {
    return {.position = s.position,
            .velocity = s.crowd >= 0 ? s.velocity : Vec3{0.0f},
            .on_mesh = s.crowd >= 0,
            .has_path = s.crowd >= 0 && s.has_target && s.reachable,
            .remaining_distance = s.has_target && s.reachable ? s.remaining : 0.0f};
}

NavAgentState RecastNavigation::agent_state(int slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size() || !slots_[slot].used) return {};
    return state_of(slots_[static_cast<std::size_t>(slot)]);
}

void RecastNavigation::after_updates() {
    if (!detour_ || !world_.debug_draw()) return;
    DebugShapes* shapes = world_.service<DebugShapes>();
    if (shapes == nullptr) return;
    const dtNavMesh& mesh = *detour_->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile == nullptr || tile->header == nullptr) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            for (int e = 0; e < poly.vertCount; ++e) {
                // A shared edge once, from the polygon of the lower index; a border edge always.
                const unsigned short nei = poly.neis[e];
                if (nei != 0 && (nei & DT_EXT_LINK) == 0 && nei - 1 < p) continue;
                const Vec3 a = vec(&tile->verts[static_cast<std::ptrdiff_t>(poly.verts[e]) * 3]);
                const Vec3 b = vec(&tile->verts[static_cast<std::ptrdiff_t>(poly.verts[(e + 1) % poly.vertCount]) * 3]);
                shapes->line(a + Vec3{0.0f, k_edge_lift, 0.0f}, b + Vec3{0.0f, k_edge_lift, 0.0f}, k_edge_colour);
            }
        }
    }
}

} // namespace fieldops
