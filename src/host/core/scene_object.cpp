/*
 * Keeps an object's own state and passes to the world what must be acted on there: a changed tag,
 * activation, an added component. Parentage is read through the transform.
 */
#include "host/core/scene_object.hpp"

#include "host/core/reflection.hpp"
#include "host/core/world.hpp"

namespace fieldops {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : world_(&world), scene_(&scene), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // ~0u means the object is on no list, so there is nothing to withdraw.
    if (restructured_slot_ != ~0u) world_->restructured_objects_.forget(*this);
    // Components go before the transform and the name, which their destructors may still read.
    components_.clear();
}

void SceneObject::set_tag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::exchange(tag_, std::move(tag));
    // The world gets the old tag separately, since tag_ already holds the new one.
    world_->tag_changed(*this, old);
}

void SceneObject::set_active(bool active) { world_->set_object_active(*this, active); }

SceneObject* SceneObject::parent() const {
    const Transform* p = transform_.parent();
    return p == nullptr ? nullptr : &p->object();
}

std::string SceneObject::path() const {
    const SceneObject* p = parent();
    return p == nullptr ? name_ : p->path() + "/" + name_;
}

Component* SceneObject::component_named(std::string_view class_name) const {
    for (const auto& c : components_)
        if (c->class_name() == class_name) return c.get();
    return nullptr;
}

Component& SceneObject::add_component(std::unique_ptr<Component> component) {
    component->owner_ = this;
    components_.push_back(std::move(component));
    // Taken from the list because the parameter is empty after the move.
    Component& c = *components_.back();
    world_->added_component(*this, c);
    return c;
}

} // namespace fieldops
