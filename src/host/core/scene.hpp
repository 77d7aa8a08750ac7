#pragma once

#include "host/core/field_traits.hpp"
#include "host/core/scene_object.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fieldops {

class World;

// The objects of one loaded scene, in scene order (the order they were made: a parent before its children,
// siblings in file order, copies made at run time after), and the prefab templates its fields refer to.
class Scene {
public:
    Scene(World& world, std::string name, int build_index);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }

    // Makes an object without any hooks: for building a scene before it starts, and for the world's own
    // creation of objects at run time (which then activates them).
    SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
    // A prefab template: kept out of the hierarchy, never active, only copied.
    SceneObject& create_template(std::string name, SceneObject* parent = nullptr);

    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    const std::vector<std::unique_ptr<SceneObject>>& templates() const { return templates_; }
    // The template of a prefab this scene has built, by prefab name; null when it has none yet.
    SceneObject* prefab_template(std::string_view prefab) const;
    // The scene file's "settings" (gravity, navmesh, ...), for the services that read them.
    const Json& settings() const { return settings_; }
    void set_settings(Json settings) { settings_ = std::move(settings); }
    std::vector<SceneObject*> roots() const;
    // The first component that is a T (a class or an interface it implements), in object creation order,
    // active or not: how one part of the rig finds another it only knows by interface.
    template <class T> T* first_component_of() const {
        for (const auto& o : objects_)
            for (const auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Depth-first from the roots in scene order. Each root is walked as it is met, while its object is in the
    // cache. f must not reparent objects; roots it makes are not shown to it.
    template <class F> void for_each_in_order(F&& f) const {
        const std::size_t count = objects_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (Transform& t = objects_[i]->transform(); t.parent() == nullptr) visit(t, f);
    }

    template <class F> static void for_each_below(SceneObject& top, F&& f) { visit(top.transform(), f); }

private:
    friend class World;
    friend class SceneLoader;
    template <class F> static void visit(Transform& t, F& f) {
        f(t.object());
        for (Transform* c : t.children()) visit(*c, f);
    }
    // Removes the given objects (the world has run their hooks), detaching them from their parents.
    void remove(const std::unordered_set<const SceneObject*>& dead);

    World* world_;
    std::string name_;
    int build_index_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    std::unordered_map<std::string, SceneObject*> templates_by_prefab_;
    std::uint64_t objects_made_ = 0;
    Json settings_ = Json::object();
};

} // namespace fieldops
