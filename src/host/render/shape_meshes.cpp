#include "host/render/shape_meshes.hpp"

#include <glm/gtc/constants.hpp>

#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace fieldops {

namespace {

constexpr int kSegments = 24;   // around the up axis: round enough at any size a level uses
constexpr int kHalfRings = 6;   // rings from a sphere's equator to its pole
constexpr float kRadius = 0.5f; // m: unit diameter
constexpr float kHalf = 0.5f;   // m: half a unit side

class Builder {
public:
    explicit Builder(UnitMeshes& out) : out_(out) {}

    void begin(UnitMesh mesh) {
        first_ = static_cast<int>(out_.indices.size());
        mesh_ = mesh;
        shared_.clear();
    }
    void end() {
        out_.ranges[static_cast<std::size_t>(mesh_)] = {.first = first_,
                                                        .count = static_cast<int>(out_.indices.size()) - first_};
    }

    // One triangle, turned so that it faces the way its normals point. The world is left-handed (x right, y up,
    // z forward), so a face turned to the viewer runs anticlockwise on screen when its corners' cross product
    // points away from the viewer, against the normal.
    void triangle(ShapeVertex a, ShapeVertex b, ShapeVertex c) {
        const Vec3 facing = a.normal + b.normal + c.normal;
        if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), facing) > 0.0f) std::swap(b, c);
        for (const ShapeVertex& v : {a, b, c}) out_.indices.push_back(index_of(v));
    }
    void quad(ShapeVertex a, ShapeVertex b, ShapeVertex c, ShapeVertex d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

private:
    using Key = std::array<float, 6>;
    std::uint16_t index_of(const ShapeVertex& v) {
        const Key key{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z};
        const auto [it, fresh] = shared_.try_emplace(key, static_cast<std::uint16_t>(out_.vertices.size()));
        if (fresh) out_.vertices.push_back(v);
        return it->second;
    }

    UnitMeshes& out_;
    std::map<Key, std::uint16_t> shared_; // this mesh's corners so far
    UnitMesh mesh_ = UnitMesh::Box;
    int first_ = 0;
};

Vec3 on_sphere(float latitude, float longitude) {
    return {std::cos(latitude) * std::cos(longitude), std::sin(latitude), std::cos(latitude) * std::sin(longitude)};
}

// Rings between two latitudes (radians, -pi/2 to pi/2) of the unit sphere.
void sphere_band(Builder& b, float from, float to, int rings) {
    const float step_lat = (to - from) / static_cast<float>(rings);
    const float step_lon = glm::two_pi<float>() / kSegments;
    for (int r = 0; r < rings; ++r) {
        const float lat0 = from + step_lat * static_cast<float>(r);
        const float lat1 = lat0 + step_lat;
        for (int s = 0; s < kSegments; ++s) {
            const float lon0 = step_lon * static_cast<float>(s);
            const float lon1 = lon0 + step_lon;
            const Vec3 n[4] = {on_sphere(lat0, lon0), on_sphere(lat0, lon1), on_sphere(lat1, lon1),
                               on_sphere(lat1, lon0)};
            auto v = [&](int i) { return ShapeVertex{.position = n[i] * kRadius, .normal = n[i]}; };
            // Near a pole two corners meet: the quad folds into one triangle, which triangle() still turns right.
            b.quad(v(0), v(1), v(2), v(3));
        }
    }
}

void box(Builder& b) {
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            Vec3 n{0.0f};
            n[axis] = side;
            Vec3 u{0.0f};
            Vec3 w{0.0f};
            u[(axis + 1) % 3] = kHalf;
            w[(axis + 2) % 3] = kHalf;
            const Vec3 c = n * kHalf;
            b.quad({c - u - w, n}, {c + u - w, n}, {c + u + w, n}, {c - u + w, n});
        }
    }
}

void cylinder(Builder& b) {
    const float step = glm::two_pi<float>() / kSegments;
    const Vec3 top{0, kHalf, 0};
    const Vec3 bottom{0, -kHalf, 0};
    for (int s = 0; s < kSegments; ++s) {
        const float a0 = step * static_cast<float>(s);
        const float a1 = a0 + step;
        const Vec3 n0{std::cos(a0), 0, std::sin(a0)};
        const Vec3 n1{std::cos(a1), 0, std::sin(a1)};
        const Vec3 p0 = n0 * kRadius;
        const Vec3 p1 = n1 * kRadius;
        b.quad({p0 + bottom, n0}, {p1 + bottom, n1}, {p1 + top, n1}, {p0 + top, n0});
        b.triangle({top, k_up}, {p0 + top, k_up}, {p1 + top, k_up});
        b.triangle({bottom, -k_up}, {p1 + bottom, -k_up}, {p0 + bottom, -k_up});
    }
}

void plane(Builder& b) {
    b.quad({{-kHalf, 0, -kHalf}, k_up}, {{kHalf, 0, -kHalf}, k_up}, {{kHalf, 0, kHalf}, k_up},
           {{-kHalf, 0, kHalf}, k_up});
}

} // namespace

UnitMeshes build_unit_meshes() {
    UnitMeshes meshes;
    Builder b(meshes);
    const float pole = glm::half_pi<float>();
    b.begin(UnitMesh::Box);
    box(b);
    b.end();
    b.begin(UnitMesh::Sphere);
    sphere_band(b, -pole, pole, 2 * kHalfRings);
    b.end();
    b.begin(UnitMesh::Cylinder);
    cylinder(b);
    b.end();
    b.begin(UnitMesh::Plane);
    plane(b);
    b.end();
    b.begin(UnitMesh::UpperHalfSphere);
    sphere_band(b, 0.0f, pole, kHalfRings);
    b.end();
    b.begin(UnitMesh::LowerHalfSphere);
    sphere_band(b, -pole, 0.0f, kHalfRings);
    b.end();
    return meshes;
}

} // namespace fieldops
