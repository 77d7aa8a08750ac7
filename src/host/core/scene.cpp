/*
 * Owns a scene's live objects and its prefab templates in two separate lists, so a pass over the
 * live list meets no template. Creation appends to one list and links the new object under its
 * parent. Lookups hand out plain pointers, good only while the scene still owns the object.
 * remove() sweeps the live list alone.
 */
#include "host/core/scene.hpp"

#include <algorithm>

namespace fieldops {

Scene::Scene(World& world, std::string name, int build_index)
    : world_(&world), name_(std::move(name)), build_index_(build_index) {}

Scene::~Scene() {
    // Children detach from parents as they go; drop the links first so that order does not matter.
    for (auto* list : {&objects_, &templates_})
        for (auto& o : *list) o->components_.clear();
}

SceneObject& Scene::create_object(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*world_, *this, std::move(name)));
    SceneObject& o = *objects_.back();
    // remove() does not lower the counter, so a later object does not get the number of a removed
    // one.
    o.order_ = objects_made_++;
    if (parent != nullptr) o.transform().link(&parent->transform(), false);
    return o;
}

SceneObject& Scene::create_template(std::string name, SceneObject* parent) {
    templates_.push_back(std::make_unique<SceneObject>(*world_, *this, std::move(name)));
    SceneObject& o = *templates_.back();
    o.template_ = true;
    if (parent != nullptr) o.transform().link(&parent->transform(), false);
    return o;
}

SceneObject* Scene::prefab_template(std::string_view prefab) const {
    const auto it = templates_by_prefab_.find(std::string(prefab));
    return it == templates_by_prefab_.end() ? nullptr : it->second;
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->transform().parent() == nullptr) out.push_back(o.get());
    return out;
}

void Scene::remove(const std::unordered_set<const SceneObject*>& dead) {
    for (const auto& o : objects_) {
        if (!dead.contains(o.get())) continue;
        Transform* p = o->transform().parent();
        // Only the top of a dead subtree is unlinked: if A sits under a living P, and A and its
        // child B are dead, only A is detached.
        if (p != nullptr && !dead.contains(&p->object())) o->transform().link(nullptr, false);
    }
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& o) { return dead.contains(o.get()); });
}

} // namespace fieldops
