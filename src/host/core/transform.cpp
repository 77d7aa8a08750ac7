/*
 * Stores each pose relative to its parent and works out the world pose only when it is read.
 * Setters change local values and mark the subtree dirty; getters call refresh(), which brings the
 * parent up to date first and caches the result. World-space setters convert to local values and
 * then take the same path.
 */
#include "host/core/transform.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fieldops {

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

bool Transform::is_child_of(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    // A refused or unchanged parent makes link() return false, and the world is not told.
    if (link(parent, keep_world)) object_->world().hierarchy_changed(*object_);
}

bool Transform::link(Transform* parent, bool keep_world) {
    if (parent == parent_) return false;
    // is_child_of() counts the transform itself, so this also refuses making it its own parent.
    if (parent != nullptr && parent->is_child_of(*this)) return false; // would make a cycle
    // Read before relinking, while the old parent still determines the world pose.
    const Vec3 world_pos = position();
    const Quat world_rot = rotation();
    const Vec3 world_scale = lossy_scale();
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (keep_world) {
        const Vec3 parent_scale = parent_ != nullptr ? parent_->lossy_scale() : Vec3(1.0f);
        // Per axis: world scale 2 under a parent scale of 4 gives local scale 0.5.
        local_scale_ = world_scale / parent_scale;
        mark_dirty();
        set_position_and_rotation(world_pos, world_rot);
    } else {
        mark_dirty();
    }
    return true;
}

Transform::~Transform() {
    if (moved_slot_ != kNotListed) object_->world().moved_transforms_.forget(*this);
}

void Transform::set_local_position(Vec3 p) {
    local_position_ = p;
    mark_dirty();
}

void Transform::set_local_rotation(Quat r) {
    local_rotation_ = glm::normalize(r);
    mark_dirty();
}

void Transform::set_local_scale(Vec3 s) {
    local_scale_ = s;
    mark_dirty();
}

void Transform::mark_dirty() {
    // A descendant refreshes its ancestors first, so below a dirty transform everything is dirty already.
    if (dirty_) return;
    dirty_ = true;
    // Counts changes from clean to dirty, so several writes with no read between them count once.
    ++revision_;
    World& world = object_->world();
    ++world.pose_revision_;
    if (watched_) world.moved_transforms_.note(*this);
    for (Transform* c : children_) c->mark_dirty();
}

void Transform::refresh() const {
    if (!dirty_) return;
    // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
    // (5,0,0), the local point (1,0,0) lands at (7,0,0).
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
                            glm::scale(glm::mat4(1.0f), local_scale_);
    if (parent_ != nullptr) {
        world_matrix_ = parent_->local_to_world() * local;
        world_rotation_ = glm::normalize(parent_->rotation() * local_rotation_);
        // Multiplied per axis without regard to rotation, so it cannot express the skew that a
        // rotated child gets under an unevenly scaled parent.
        world_scale_ = parent_->lossy_scale() * local_scale_;
    } else {
        world_matrix_ = local;
        world_rotation_ = local_rotation_;
        world_scale_ = local_scale_;
    }
    world_position_ = Vec3(world_matrix_[3]);
    dirty_ = false;
}

const glm::mat4& Transform::local_to_world() const {
    refresh();
    return world_matrix_;
}

Vec3 Transform::position() const {
    refresh();
    return world_position_;
}

Quat Transform::rotation() const {
    refresh();
    return world_rotation_;
}

Vec3 Transform::lossy_scale() const {
    refresh();
    return world_scale_;
}

void Transform::set_position(Vec3 p) {
    if (parent_ == nullptr) {
        set_local_position(p);
    } else {
        set_local_position(parent_->inverse_transform_point(p));
    }
}

void Transform::set_rotation(Quat r) {
    if (parent_ == nullptr) {
        set_local_rotation(r);
    } else {
        // World rotation is parent times local, so the parent's inverse goes on the left.
        set_local_rotation(glm::inverse(parent_->rotation()) * r);
    }
}

void Transform::set_position_and_rotation(Vec3 p, Quat r) {
    set_position(p);
    set_rotation(r);
}

Vec3 Transform::transform_point(Vec3 local) const { return Vec3(local_to_world() * glm::vec4(local, 1.0f)); }

Vec3 Transform::inverse_transform_point(Vec3 world) const {
    return Vec3(glm::inverse(local_to_world()) * glm::vec4(world, 1.0f));
}

void Transform::look_at(Vec3 world_target, Vec3 world_up) {
    const Vec3 dir = world_target - position();
    // Closer than about 1e-6 units there is no usable direction to normalize, so the rotation
    // stays as it was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    set_rotation(look_rotation(glm::normalize(dir), world_up));
}

} // namespace fieldops
