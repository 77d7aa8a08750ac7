/*
 * Retires an impact mark once it has been shown for its lifetime. Activation stamps the time,
 * update() compares against it, and return_to_pool() parks the root and switches it off, so the
 * next activation starts a new count.
 */
#include "host/framework/fading_decal.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/framework/item_pool.hpp"

namespace fieldops {

void FadingDecal::on_create() { take_own_root_if_unset(); }

void FadingDecal::take_own_root_if_unset() {
    if (parentObj == nullptr) parentObj = &owner();
    if (parentObjTransform == nullptr) parentObjTransform = &parentObj->transform();
}

void FadingDecal::on_activate() { shown_at_ = now(); }

void FadingDecal::update() {
    if (lifetime > 0.0f && now() - shown_at_ >= lifetime) return_to_pool();
}

void FadingDecal::return_to_pool() {
    take_own_root_if_unset();
    ItemPool* pool = ItemPool::instance(world());
    Transform& root = need(parentObjTransform);
    // With no pool in the world the root ends up without a parent, but is still switched off.
    root.set_parent(pool != nullptr ? &pool->transform() : nullptr);
    need(parentObj).set_active(false);
}

} // namespace fieldops
