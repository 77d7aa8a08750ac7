#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

enum class ModelShape { Box, Sphere, Capsule, Cylinder, Plane };

// What the renderer draws for its object: a shape of the given size, or a glTF mesh, in one material colour
// with an emission that lights it regardless of the lamps. Scale applies on top of size.
class Model final : public Component {
public:
    ModelShape shape = ModelShape::Box;
    Vec3 size{1.0f}; // m; a sphere's diameter is x, a capsule's and cylinder's are x and height y
    Color color;     // a mesh keeps its own materials unless the scene gives a colour
    Color emission{0, 0, 0, 1};
    MeshRef mesh; // in place of shape when set

    static void describe(ClassInfo<Model>& c);

    void set_color(Color value) { color = value; }
};

// A point light at its object.
class Lamp final : public Component {
public:
    Color color;
    float range = 10.0f;    // m: no light beyond it
    float intensity = 1.0f; // 0 off

    static void describe(ClassInfo<Lamp>& c);
};

} // namespace fieldops
