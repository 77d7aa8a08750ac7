#pragma once

#include "host/core/component.hpp"
#include "host/core/transform.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

class Scene;
class World;

// An object of the loaded scene. Activation and deactivation take effect at once, with their hooks.
class SceneObject {
public:
    SceneObject(World& world, Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    World& world() const { return *world_; }
    Scene& scene() const { return *scene_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);
    // Destruction is queued to the end of the frame; the object stays findable until then.
    bool destroy_pending() const { return destroy_pending_; }
    // Prefab templates live outside the scene: never active, never found, only copied.
    bool is_template() const { return template_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const;
    // "Canvas/PlayButton": names from the scene root.
    std::string path() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T> T* get_component() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* get_component_in_children(bool include_inactive = false) const;
    template <class T> T* get_component_in_parent() const {
        for (const SceneObject* o = this; o != nullptr; o = o->parent())
            if (T* t = o->get_component<T>()) return t;
        return nullptr;
    }
    Component* component_named(std::string_view class_name) const;

    // Adds a component at run time; it gets its creation and activation hooks at once when active.
    Component& add_component(std::unique_ptr<Component> component);

private:
    friend class World;
    friend class SceneLoader;
    friend class Scene;

    // What the walks over a whole scene read of each object comes first, to be found in a line or two: its
    // components, its flags, its tag and, at the head of the transform, its parent and children.
    World* world_;
    Scene* scene_;
    std::vector<std::unique_ptr<Component>> components_; // destroyed first, by the destructor
    std::uint64_t order_ = 0;               // made as the scene's order_-th object: its place in the frame passes
    std::uint32_t restructured_slot_ = ~0u; // its place on the world's list of restructured objects, if on it
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroy_pending_ = false;
    bool template_ = false;
    bool in_tag_index_ = false;
    std::string tag_ = "Untagged";
    Transform transform_;
    std::string name_;
};

template <class T> T* SceneObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (const Transform* child : transform_.children())
        if (T* t = child->object().get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

} // namespace fieldops
