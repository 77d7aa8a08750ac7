#pragma once

#include "host/core/navmesh_settings.hpp"
#include "host/physics/physics_service.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace fieldops {

// What Recast is told beyond the scene's settings; the same for every level.
struct NavBuildParams {
    float cellHeightRatio = 0.5f;        // of the cell size, (0, 1]: the grid's vertical step
    float maxEdgeLength = 12.0f;         // m, > 0: longer border edges are split
    float maxSimplificationError = 1.3f; // cells, [0.5, 2]: how far a border may stray from the walkable cells
    int minRegionCells = 64;             // cells, >= 0: smaller islands of walkable cells are dropped
    int mergeRegionCells = 400;          // cells, >= 0: regions smaller than this merge into a neighbour
    int maxVertsPerPoly = 6;             // [3, 6]
    float detailSampleCells = 6.0f;      // cells, >= 0: spacing of the height samples of the detail mesh
    float detailMaxErrorCells = 1.0f;    // cell heights, >= 0: how far the detail mesh may stray from the ground
    std::int64_t maxGridCells = std::int64_t{1} << 26; // cells, > 0: a grid past this is refused, not allocated
};

// The Detour tile data of the level's navigation mesh (one tile), or empty with a reason in `error`.
std::vector<unsigned char> build_navmesh_data(const std::vector<Triangle>& triangles, const NavMeshSettings& settings,
                                              std::string& error, const NavBuildParams& params = {});

// The cache key of a mesh: a hash of the geometry, the settings and the build's own format.
std::uint64_t navmesh_key(const std::vector<Triangle>& triangles, const NavMeshSettings& settings);

// FNV-1a over bytes, continuing from `hash`.
std::uint64_t fnv1a(const void* bytes, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull);

} // namespace fieldops
