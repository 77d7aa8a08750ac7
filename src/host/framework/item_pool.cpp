/*
 * Looks up the pool in the world's current scene on each call; no scene gives null.
 */
#include "host/framework/item_pool.hpp"

#include "host/core/scene.hpp"
#include "host/core/world.hpp"

namespace fieldops {

ItemPool* ItemPool::instance(const World& world) {
    const Scene* scene = world.scene();
    return scene == nullptr ? nullptr : scene->first_component_of<ItemPool>();
}

} // namespace fieldops
