#include "host/physics/collider.hpp"

#include "host/core/scene_object.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fieldops {

namespace {
// Past these a shape or a body is a typing slip, not a level: Bullet loses all precision long before.
constexpr float kMaxExtent = 1.0e4f; // m, a collider's size, radius, height or centre offset
constexpr float kMaxMass = 1.0e6f;   // kg
constexpr float kMaxSpeed = 1.0e4f;  // m/s, each component of a starting velocity
const FieldCheck kPositiveExtent{.range = ValueRange{.min = 0.0f, .max = kMaxExtent, .low = ValueRange::Low::Above}};
const FieldCheck kOffset{.range = ValueRange{.min = -kMaxExtent, .max = kMaxExtent}};

bool static_mesh_on_body(const Collider& c) {
    return c.shape == ColliderShape::Mesh && !c.mesh.empty() && c.owner().get_component<Body>() != nullptr;
}

// A field of Collider read as usual, then checked against the object's Body. Either of "shape" and "mesh" may
// complete a mesh collider (one may come from a prefab); the field that does reports it, so it is said once.
class StaticMeshField final : public FieldInfo {
public:
    explicit StaticMeshField(std::unique_ptr<FieldInfo> inner)
        : FieldInfo(inner->name(), inner->value_type()), inner_(std::move(inner)) {}

    void read(Component& c, const JsonAt& at, LoadContext& ctx) const override {
        const auto& collider = static_cast<const Collider&>(c);
        const bool before = static_mesh_on_body(collider);
        inner_->read(c, at, ctx);
        if (!before && static_mesh_on_body(collider))
            ctx.problem(at, "a mesh collider is static level geometry and cannot be on an object with a Body");
    }
    void print(const Component& c, std::string& out) const override { inner_->print(c, out); }
    void clone(Component& dst, const Component& src, const CloneMap& map) const override {
        inner_->clone(dst, src, map);
    }
    void forget(Component& c, const DyingSet& dying) const override { inner_->forget(c, dying); }
    bool refers() const override { return inner_->refers(); }
    float* float_part(Component& c, char part) const override { return inner_->float_part(c, part); }
    const void* address(const Component& c) const override { return inner_->address(c); }
    bool holds(const Component& c, const void* address, std::string& suffix) const override {
        return inner_->holds(c, address, suffix);
    }

private:
    std::unique_ptr<FieldInfo> inner_;
};

} // namespace

void Collider::describe(ClassInfo<Collider>& c) {
    c.field(std::make_unique<StaticMeshField>(std::make_unique<detail::EnumField<Collider, ColliderShape>>(
                "shape", &Collider::shape,
                std::vector<std::pair<std::string, ColliderShape>>{{"box", ColliderShape::Box},
                                                                   {"sphere", ColliderShape::Sphere},
                                                                   {"capsule", ColliderShape::Capsule},
                                                                   {"mesh", ColliderShape::Mesh}})))
        .field("size", &Collider::size, kPositiveExtent)
        .field("radius", &Collider::radius, kPositiveExtent)
        .field("height", &Collider::height, kPositiveExtent)
        .field("center", &Collider::center, kOffset)
        .field("trigger", &Collider::trigger)
        .field(std::make_unique<StaticMeshField>(
            std::make_unique<detail::MemberField<Collider, MeshRef>>("mesh", &Collider::mesh)));
}

void Body::describe(ClassInfo<Body>& c) {
    c.field("mass", &Body::mass, {.range = ValueRange{.min = 0.0f, .max = kMaxMass, .low = ValueRange::Low::Above}})
        .field("kinematic", &Body::kinematic)
        .field("gravity", &Body::gravity)
        .field("freezeRotation", &Body::freezeRotation)
        .field("velocity", &Body::velocity, {.range = ValueRange{.min = -kMaxSpeed, .max = kMaxSpeed}});
}

} // namespace fieldops
