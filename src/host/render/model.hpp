#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

enum class ModelShape { Box, Sphere, Capsule, Cylinder, Plane };

// What the renderer draws for its object: a shape of the given size, or a glTF mesh, in one material colour
// with an emission that lights it regardless of the lamps. Scale applies on top of size.
//
// A mesh is drawn at the size it was modelled at, times the object's scale: `size` is the shapes' own and a
// mesh ignores it. Each part keeps its own base colour and emission (the Model's emission adding to the
// part's) until the Model is given a colour: `color` written in the scene or its prefab, or set_color() from
// game code, sets color_given, and from then on every part is drawn in `color` with the Model's `emission`,
// as a shape is. An animation track that writes the colour's parts does not set it by itself: such a model
// gives a colour in the scene as well. A mesh that cannot be read is drawn as the box of `size`, in `color`.
class Model final : public Component {
public:
    ModelShape shape = ModelShape::Box;
    Vec3 size{1.0f}; // m; a sphere's diameter is x, a capsule's and cylinder's are x and height y
    Color color;
    Color emission{0, 0, 0, 1};
    MeshRef mesh;             // in place of shape when set
    bool color_given = false; // color was written (scene, prefab) or set: it replaces a mesh's own materials

    static void describe(ClassInfo<Model>& c);

    void set_color(Color value) {
        color = value;
        color_given = true;
    }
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
