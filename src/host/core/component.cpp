/*
 * Gives component code its way to the transform, clock, log and routine scheduler, each reached
 * through the owning object and its world. Nothing is cached here, so those calls need an owner,
 * while set_enabled and active_and_enabled also work without one. Starting a routine is refused
 * while the owner is inactive in the hierarchy, and the log then says so.
 */
#include "host/core/component.hpp"

#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

namespace fieldops {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::class_name() const { return desc_->name(); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already changed when the world hears of it. With no owner there is no world to
    // tell.
    if (owner_ != nullptr) world().component_enabled_changed(*this);
}

bool Component::active_and_enabled() const { return enabled_ && owner_ != nullptr && owner_->active_in_hierarchy(); }

RoutineHandle Component::start_routine(std::string_view name, Routine body) {
    if (!owner_->active_in_hierarchy()) {
        world().log().runtime("routine " + std::string(name) + " not started: " + owner_->path() + " is inactive");
        return {};
    }
    return world().scheduler().start(*this, name, std::move(body));
}

void Component::stop_routine(RoutineHandle handle) { world().scheduler().stop(handle); }
void Component::stop_routines(std::string_view name) { world().scheduler().stop_named(*this, name); }
void Component::stop_all_routines() { world().scheduler().stop_all(*this); }

const Clock& Component::clock() const { return world().clock(); }
float Component::now() const { return world().clock().now(); }
float Component::frame_time() const { return world().clock().frame_time(); }
void Component::log(std::string_view line) const { world().log().write(line); }

void Component::activate(SceneObject* object) {
    if (object != nullptr) object->set_active(true);
}

void Component::deactivate(SceneObject* object) {
    if (object != nullptr) object->set_active(false);
}

void Component::set_active(SceneObject* object, bool active) {
    if (object != nullptr) object->set_active(active);
}

// Finds the field behind a failed need() by its address, since the reference itself is null and
// tells nothing. The first field whose holds() accepts the address gives its name and suffix; if
// none does, the text ends in "?".
std::string Component::missing_where(const void* field_address) const {
    std::string where = owner_->path() + "/" + class_name() + ".";
    for (const auto& f : desc_->fields()) {
        std::string suffix;
        if (f->holds(*this, field_address, suffix)) return where + f->name() + suffix;
    }
    return where + "?";
}

} // namespace fieldops
