#pragma once

#include "host/core/math.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fieldops {

// The unit shapes a Model is drawn from, each centred on its object: a box of 1 m sides, a sphere and a cylinder
// of 1 m diameter and height, a 1 m plane facing up, and the two halves of a sphere that close a capsule.
enum class UnitMesh { Box, Sphere, Cylinder, Plane, UpperHalfSphere, LowerHalfSphere };
constexpr std::size_t kUnitMeshCount = 6;

struct ShapeVertex {
    Vec3 position; // m
    Vec3 normal;   // unit, outward
};

// Where each unit mesh sits in the one index list: triangles, front faces anticlockwise on screen.
struct ShapeRange {
    int first = 0; // indices
    int count = 0; // indices, three a triangle
};

// Corners shared between triangles are stored once, so a smooth shape's vertices are shaded once each.
struct UnitMeshes {
    std::vector<ShapeVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::array<ShapeRange, kUnitMeshCount> ranges{};
    const ShapeRange& operator[](UnitMesh mesh) const { return ranges[static_cast<std::size_t>(mesh)]; }
};

UnitMeshes build_unit_meshes();

} // namespace fieldops
