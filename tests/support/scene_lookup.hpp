#pragma once

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

#include <stdexcept>
#include <string>

namespace fieldops::testing {

// An object by path from the scene root, active or not; a test that names a missing one fails loudly.
inline SceneObject& object_at(const World& world, const std::string& path) {
    SceneObject* o = world.find_path(path);
    if (o == nullptr) throw std::runtime_error("no object " + path);
    return *o;
}

// The first component of that type on the object at path.
template <class C> C& component_at(const World& world, const std::string& path) {
    C* c = object_at(world, path).get_component<C>();
    if (c == nullptr) throw std::runtime_error("no component on " + path);
    return *c;
}

} // namespace fieldops::testing
