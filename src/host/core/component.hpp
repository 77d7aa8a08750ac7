#pragma once

#include "host/core/missing_reference.hpp"
#include "host/core/routine.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fieldops {

class ClassDesc;
class Clock;
class SceneObject;
class Transform;
class World;

// The hooks the frame walks for every running component, one pass each (see World::step). A pass visits only
// the components whose class overrides its hook, which the registry works out once per class.
enum class FrameHook : std::uint8_t { PhysicsStep, Update, LateUpdate, Ui, DebugDraw };
inline constexpr std::size_t kFrameHookCount = 5;

// The frame hooks one class overrides.
class FrameHooks {
public:
    constexpr FrameHooks() = default;
    static constexpr FrameHooks all() {
        FrameHooks h;
        h.bits_ = (1u << kFrameHookCount) - 1u;
        return h;
    }
    constexpr FrameHooks& add(FrameHook hook) {
        bits_ = static_cast<std::uint8_t>(bits_ | bit(hook));
        return *this;
    }
    constexpr bool has(FrameHook hook) const { return (bits_ & bit(hook)) != 0; }
    constexpr bool any() const { return bits_ != 0; }
    friend constexpr bool operator==(FrameHooks, FrameHooks) = default;

private:
    static constexpr std::uint8_t bit(FrameHook hook) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(hook));
    }
    std::uint8_t bits_ = 0;
};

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
    friend struct HookProbe;

    static constexpr std::uint64_t kUnordered = ~std::uint64_t{0};

    std::string missing_where(const void* field_address) const;

    SceneObject* owner_ = nullptr;
    const ClassDesc* desc_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;   // creation hook ran
    bool activated_ = false; // between an activation and a deactivation hook
    bool started_ = false;   // before-first-frame hook ran
    bool start_queued_ = false;
    std::uint64_t run_order_ = kUnordered; // its place in the frame passes, fixed once it first runs
    std::vector<std::uint32_t> routine_slots_;
};

// Which frame hooks a class overrides, decided at compile time. Where T does not override a hook, &T::hook
// names Component's own protected hook, which a friend of Component may name, with Component's member type.
// Where T or a class between overrides it, the name is that class's own: another type, or, declared private
// or protected there, out of reach, which makes the requires-expression false. Both count as overriding.
struct HookProbe {
    // The one place that spells each pass's hook by name.
    struct PhysicsStep {
        template <class T> static auto member() -> decltype(&T::physics_step);
    };
    struct Update {
        template <class T> static auto member() -> decltype(&T::update);
    };
    struct LateUpdate {
        template <class T> static auto member() -> decltype(&T::late_update);
    };
    struct Ui {
        template <class T> static auto member() -> decltype(&T::on_ui);
    };
    struct DebugDraw {
        template <class T> static auto member() -> decltype(&T::on_debug_draw);
    };

    template <class Hook, class T> static constexpr bool overrides() {
        if constexpr (requires { Hook::template member<T>(); })
            return !std::is_same_v<decltype(Hook::template member<T>()), decltype(Hook::template member<Component>())>;
        else return true;
    }

    template <class T> static constexpr FrameHooks frame_hooks() {
        static_assert(std::is_base_of_v<Component, T>);
        FrameHooks hooks;
        if (overrides<PhysicsStep, T>()) hooks.add(FrameHook::PhysicsStep);
        if (overrides<Update, T>()) hooks.add(FrameHook::Update);
        if (overrides<LateUpdate, T>()) hooks.add(FrameHook::LateUpdate);
        if (overrides<Ui, T>()) hooks.add(FrameHook::Ui);
        if (overrides<DebugDraw, T>()) hooks.add(FrameHook::DebugDraw);
        return hooks;
    }
};

} // namespace fieldops
