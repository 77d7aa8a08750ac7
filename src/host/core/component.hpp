#pragma once

#include "host/core/missing_reference.hpp"
#include "host/core/routine.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

class ClassDesc;
class Clock;
class SceneObject;
class Transform;
class World;

// Behaviour attached to a scene object. The hooks have empty defaults; the world calls them at the moments of
// the frame (see World::step). A component never outlives its object.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& owner() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    const ClassDesc& class_desc() const { return *desc_; }
    const std::string& class_name() const;

    bool enabled() const { return enabled_; }
    // Activation hooks run at once when the owner is active in the hierarchy.
    void set_enabled(bool enabled);
    bool active_and_enabled() const;

    // Timed routines: the body runs up to its first wait inside this call.
    RoutineHandle start_routine(std::string_view name, Routine body);
    void stop_routine(RoutineHandle handle);
    void stop_routines(std::string_view name);
    void stop_all_routines();

    // Checked dereference: an unset reference ends the running operation (see MissingReference).
    template <class T> T& need(T* const& ref) const {
        if (ref == nullptr) throw MissingReference(missing_where(&ref));
        return *ref;
    }

protected:
    virtual void on_create() {}
    virtual void on_activate() {}
    virtual void on_start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void physics_step() {}
    virtual void on_trigger_enter(Component& /*other*/) {}
    virtual void on_trigger_stay(Component& /*other*/) {}
    virtual void on_trigger_exit(Component& /*other*/) {}
    virtual void on_ui() {}
    virtual void on_debug_draw() {}
    virtual void on_deactivate() {}
    virtual void on_destroy() {}

    // Common reads of the clock and the scene for component code.
    const Clock& clock() const;
    float now() const;
    float frame_time() const;
    void log(std::string_view line) const;

    // Skip-if-unset helpers: a hole in the scene is passed over, the operation goes on.
    static void activate(SceneObject* object);
    static void deactivate(SceneObject* object);
    static void set_active(SceneObject* object, bool active);

private:
    friend class World;
    friend class SceneObject;
    friend class Scheduler;
    friend class ClassDesc;
    friend class EnabledField;
    friend class SceneLoader;

    std::string missing_where(const void* field_address) const;

    SceneObject* owner_ = nullptr;
    const ClassDesc* desc_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;   // creation hook ran
    bool activated_ = false; // between an activation and a deactivation hook
    bool started_ = false;   // before-first-frame hook ran
    bool start_queued_ = false;
    std::vector<std::uint32_t> routine_slots_;
};

} // namespace fieldops
