#pragma once

#include "host/core/math.hpp"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <vector>

namespace fieldops {

class SceneObject;

// Position, rotation and scale of one scene object relative to its parent. World values are derived on
// demand and cached until this transform or one of its ancestors changes.
class Transform {
public:
    explicit Transform(SceneObject& object) : object_(&object) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *object_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform& root();

    // Reparents; with keep_world the object stays where it is in the world. In a running scene the object's
    // activity follows its new parent at once, with the hooks.
    void set_parent(Transform* parent, bool keep_world = true);
    bool is_child_of(const Transform& ancestor) const;

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat r);
    void set_local_scale(Vec3 s);
    Vec3 local_euler_angles() const { return euler_angles(local_rotation_); }
    void set_local_euler_angles(Vec3 degrees) { set_local_rotation(euler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat r);
    Vec3 euler_angles_world() const { return euler_angles(rotation()); }
    void set_position_and_rotation(Vec3 p, Quat r);

    Vec3 right() const { return rotation() * k_right; }
    Vec3 up() const { return rotation() * k_up; }
    Vec3 forward() const { return rotation() * k_forward; }

    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
    Vec3 inverse_transform_direction(Vec3 world) const { return glm::inverse(rotation()) * world; }
    const glm::mat4& local_to_world() const;

    void translate(Vec3 world_delta) { set_position(position() + world_delta); }
    // Turns the forward axis toward a world point, keeping up as close to world up as it can.
    void look_at(Vec3 world_target, Vec3 world_up = k_up);

    // Moves whenever the world pose may have changed since it was last read (a cheap "did it move" test).
    std::uint32_t revision() const { return revision_; }
    // From now on, each move (each new revision) puts this transform on its world's list of moved ones, once
    // until the list is taken: a service mirroring thousands of transforms looks at the few that moved.
    void watch() { watched_ = true; }

private:
    friend class Scene;
    friend class World;
    // Relinks without telling the world: for objects that are still being built or taken apart.
    bool link(Transform* parent, bool keep_world);
    void mark_dirty();
    void refresh() const;

    SceneObject* object_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 local_scale_{1.0f};

    mutable bool dirty_ = true;
    bool watched_ = false;
    std::uint32_t revision_ = 0;
    std::uint32_t moved_slot_ = ~0u; // its place on the world's list of moved transforms, while it is on it
    static constexpr std::uint32_t kNotListed = ~0u;
    mutable Vec3 world_position_{0.0f};
    mutable Quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 world_scale_{1.0f};
    mutable glm::mat4 world_matrix_{1.0f};
};

} // namespace fieldops
