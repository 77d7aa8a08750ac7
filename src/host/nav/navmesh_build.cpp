/*
 * Turns level triangles into the bytes of one Detour tile, and hashes the same input into the key
 * a stored mesh is matched by. The build classes triangles by slope, voxelises them, filters and
 * erodes the walkable cells, splits them into regions, and traces these into polygons with height
 * detail. Each stage reads the result of the one before, so the order is fixed. A failure returns
 * an empty vector with the reason in `error`, and the unique_ptr deleters free the Recast objects
 * on these early returns.
 */
#include "host/nav/navmesh_build.hpp"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

namespace fieldops {

namespace {

constexpr unsigned short k_walk_flag = 1; // every walkable polygon; the crowd's filter includes it
// Hashed first into navmesh_key, so a new value makes stored meshes stale. NavBuildParams is not
// in the key, so changing its defaults calls for a bump too.
constexpr std::uint64_t k_format = 1;     // bumped when the build changes what it makes of the same input

// Recast objects come from its own allocator, so each type goes back through its matching rcFree
// call, not delete.
struct FreeHeightfield {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Level geometry comes wound either way (hulls and imported meshes): ground is ground from both sides.
unsigned char area_of(const Triangle& t, float min_up) {
    const Vec3 n = glm::cross(t.b - t.a, t.c - t.a);
    // For a unit normal, |n.y| is the cosine of the slope: a ramp rising 1 m over 2 m gives 0.894,
    // which passes a 45 degree limit (0.707).
    const float len = glm::length(n);
    // Written as a negation so that a NaN length is refused along with a zero-area triangle,
    // before the division.
    if (!(len > 0.0f)) return RC_NULL_AREA;
    return std::fabs(n.y) / len >= min_up ? RC_WALKABLE_AREA : RC_NULL_AREA;
}

} // namespace

// Passing one call's result as the next call's `hash` equals hashing the joined bytes at once. The
// multiplication wraps at 64 bits, as FNV-1a expects.
std::uint64_t fnv1a(const void* bytes, std::size_t size, std::uint64_t hash) {
    constexpr std::uint64_t k_prime = 0x100000001b3ull;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * k_prime;
    return hash;
}

// The hash depends on order and exact float bits: the same triangles listed differently give
// another key, and so a rebuild.
std::uint64_t navmesh_key(const std::vector<Triangle>& triangles, const NavMeshSettings& settings) {
    std::uint64_t h = fnv1a(&k_format, sizeof k_format);
    const float s[] = {settings.agentRadius, settings.agentHeight, settings.agentClimb, settings.agentMaxSlope,
                       settings.cellSize};
    h = fnv1a(s, sizeof s, h);
    for (const Triangle& t : triangles) {
        const float v[] = {t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z, t.c.x, t.c.y, t.c.z};
        h = fnv1a(v, sizeof v, h);
    }
    return h;
}

std::vector<unsigned char> build_navmesh_data(const std::vector<Triangle>& triangles, const NavMeshSettings& settings,
                                              std::string& error, const NavBuildParams& params) {
    if (triangles.empty()) {
        error = "no level geometry";
        return {};
    }
    rcContext ctx(false);
    std::vector<float> verts;
    verts.reserve(triangles.size() * 9);
    std::vector<int> tris(triangles.size() * 3);
    std::vector<unsigned char> areas(triangles.size());
    const float min_up = std::cos(glm::radians(settings.agentMaxSlope));
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        for (const Vec3& v : {t.a, t.b, t.c}) verts.insert(verts.end(), {v.x, v.y, v.z});
        // Vertices are not shared: triangle 2 uses indices 6, 7 and 8.
        for (int k = 0; k < 3; ++k) tris[i * 3 + k] = static_cast<int>(i * 3 + k);
        areas[i] = area_of(t, min_up);
    }
    const int nverts = static_cast<int>(triangles.size() * 3);
    const int ntris = static_cast<int>(triangles.size());

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellSize * params.cellHeightRatio;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the grid never grants the agent more
    // than its settings. With 0.25 m cells and a ratio of 0.5, ch is 0.125 m: a climb of 0.4 m
    // becomes 3 steps (0.375 m), a radius of 0.6 m becomes 3 cells (0.75 m).
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(params.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = params.maxSimplificationError;
    cfg.minRegionArea = params.minRegionCells;
    cfg.mergeRegionArea = params.mergeRegionCells;
    cfg.maxVertsPerPoly = params.maxVertsPerPoly;
    cfg.detailSampleDist = cfg.cs * params.detailSampleCells;
    cfg.detailSampleMaxError = cfg.ch * params.detailMaxErrorCells;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Widened before multiplying, since 50000 x 50000 cells would overflow an int. The default
    // limit equals 8192 x 8192 cells, and the test comes before the heightfield is allocated.
    if (static_cast<std::int64_t>(cfg.width) * cfg.height > params.maxGridCells) {
        error = "the level is too large for its cell size (" + std::to_string(cfg.width) + " x " +
                std::to_string(cfg.height) + " cells)";
        return {};
    }

    // Voxelise the walkable surfaces.
    std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        error = "rasterising the level failed";
        return {};
    }
    // Drop what the agent cannot stand on: ledges, low ceilings; keep what it can step over.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // Must follow the low-hanging filter, which could otherwise mark walkable again what this one
    // drops as a ledge.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // Regions of open space, kept the agent's radius away from walls.
    std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
    // Erosion changes which cells are walkable, the distance field measures from the edges of
    // those left, and the regions grow from that field. The 0 is the border size, which a single
    // tile does not need.
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "partitioning the walkable area failed";
        return {};
    }
    // Later stages read only the compact form, so the voxels are released before the polygons are
    // built.
    solid.reset();

    // Outlines, polygons, and the height detail over them.
    std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
    std::unique_ptr<rcPolyMesh, FreePolyMesh> pmesh(rcAllocPolyMesh());
    std::unique_ptr<rcPolyMeshDetail, FreeDetail> dmesh(rcAllocPolyMeshDetail());
    if (!contours || !pmesh || !dmesh ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
        !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh) ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "building the polygons failed (too many for one mesh?)";
        return {};
    }
    // The stages above can succeed with nothing left, for instance when all ground is too steep;
    // this gives that case its own reason.
    if (pmesh->npolys == 0) {
        error = "no walkable ground";
        return {};
    }
    // Detour's filter passes a polygon only when it shares a flag with the include mask, so one
    // left at 0 could not be found or walked.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? k_walk_flag : 0;

    dtNavMeshCreateParams create{};
    create.verts = pmesh->verts;
    create.vertCount = pmesh->nverts;
    create.polys = pmesh->polys;
    create.polyAreas = pmesh->areas;
    create.polyFlags = pmesh->flags;
    create.polyCount = pmesh->npolys;
    create.nvp = pmesh->nvp;
    create.detailMeshes = dmesh->meshes;
    create.detailVerts = dmesh->verts;
    create.detailVertsCount = dmesh->nverts;
    create.detailTris = dmesh->tris;
    create.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike the cell counts of the same names in cfg.
    create.walkableHeight = settings.agentHeight;
    create.walkableRadius = settings.agentRadius;
    create.walkableClimb = settings.agentClimb;
    rcVcopy(create.bmin, pmesh->bmin);
    rcVcopy(create.bmax, pmesh->bmax);
    create.cs = cfg.cs;
    create.ch = cfg.ch;
    create.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&create, &data, &size)) {
        error = "making the mesh data failed";
        return {};
    }
    // The buffer belongs to Detour's allocator, so it is copied out and returned with dtFree.
    std::vector<unsigned char> out(data, data + size);
    dtFree(data);
    return out;
}

} // namespace fieldops
