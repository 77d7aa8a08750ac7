#pragma once

#include "host/core/change_list.hpp"
#include "host/core/clock.hpp"
#include "host/core/content.hpp"
#include "host/core/frame_service.hpp"
#include "host/core/log.hpp"
#include "host/core/physics_slot.hpp"
#include "host/core/random.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene.hpp"
#include "host/core/scheduler.hpp"
#include "host/core/service_handle.hpp"
#include "host/core/trace.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace fieldops {

struct SourceProblem;

// The runtime of one game: the loaded scene, the clock, the routines, the frame loop and the services'
// slots. Everything runs on the caller's thread, one step() per frame.
class World {
public:
    World(const Registry& registry, Content content, std::uint64_t seed = 1);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // One frame that took real_dt seconds of real time (headless runs pass a fixed step).
    void step(double real_dt);

    const Registry& registry() const { return *registry_; }
    const Content& content() const { return content_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Log& log() { return log_; }
    const Log& log() const { return log_; }
    Trace& trace() { return trace_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    std::uint64_t frame() const { return clock_.frame(); }

    // Scenes. A load takes effect at the start of the next frame; a name not on the build list loads nothing.
    bool load_scene(std::string_view name);
    bool load_scene(int build_index);
    int active_scene_index() const;
    Scene* scene() const { return scene_.get(); }
    // Starts a scene built in code (tests, tools) at once, as a load would at the start of a frame; never
    // from inside a frame.
    Scene& begin_scene(std::string name, int build_index = -1);
    void start_scene(std::unique_ptr<Scene> scene);
    // Tears the scene down now, with its hooks (at shutdown, while the services are still there).
    void end_scene() { teardown_scene(); }

    // Finding. Only objects active in the hierarchy are found; destroyed ones until the frame ends.
    SceneObject* find(std::string_view name) const;
    SceneObject* find_path(std::string_view path) const; // "Canvas/PlayButton", active or not
    std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
    SceneObject* find_with_tag(std::string_view tag) const;
    std::size_t count_with_tag(std::string_view tag) const;

    // Creation and destruction.
    SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
    // A copy of an object or prefab template at a position and rotation (world space), with its hooks at once.
    SceneObject& instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original);
    // The template of a prefab by name (content/prefabs/NAME.json), for copies made by code; built once per
    // scene. A bad or missing prefab logs its problems and gives null.
    SceneObject* prefab(std::string_view name);
    void destroy(SceneObject* object);
    template <class T> T& add_component(SceneObject& object) {
        return static_cast<T&>(object.add_component(create_component(typeid(T))));
    }
    std::unique_ptr<Component> create_component(const std::type_info& type) const;

    // Named messages reach only registered operations. Returns whether any component received it; with
    // require_receiver a miss is logged.
    bool send_message(SceneObject& target, std::string_view name, const Arg& arg = {}, bool require_receiver = false);
    bool send_message_upwards(SceneObject& target, std::string_view name, const Arg& arg = {},
                              bool require_receiver = false);
    // Calls one operation on one component inside an operation boundary; false when it did not run (an
    // argument it cannot take, or a loop cut). Calls nest (a list fires a list, a message sends a message);
    // beyond kMaxNestedCalls the chain is taken for a loop: it is cut with one log line, and every call
    // still inside it returns at once, so the operation that began it ends and the game goes on.
    static constexpr int kMaxNestedCalls = 32; // calls inside calls; no level needs more than a handful
    bool call(Component& target, const OpInfo& op, const Arg& arg);

    // Process-wide time scale.
    void set_time_scale(float scale);
    float time_scale() const { return clock_.time_scale(); }

    void quit();
    bool quit_requested() const { return quit_requested_; }

    void set_debug_draw(bool on) { debug_draw_ = on; }
    bool debug_draw() const { return debug_draw_; }

    // Counters for services that mirror the scene (physics): the first moves whenever a component is
    // activated or deactivated, an object is reparented or a scene starts; the second whenever any
    // transform's world pose may have changed. Equal values mean nothing of that kind happened.
    std::uint64_t structure_revision() const { return structure_revision_; }
    std::uint64_t pose_revision() const { return pose_revision_; }
    // The watched transforms (Transform::watch) that moved since the last take, each once, into out, which is
    // cleared first; returns the take's number, counting from 1. One service takes them: a number that is not
    // the one after its last says another took some, and it must look at all it watches.
    std::uint64_t take_moved_transforms(std::vector<Transform*>& out) { return moved_transforms_.take(out); }
    // The objects whose structure changed since the last take: a component of theirs was switched on or off, or
    // they were reparented, which may change what lies above their whole subtree. Each once, into out; the
    // take's number as for take_moved_transforms. A scene's start lists its objects too, which a service that
    // hears of the new scene (FrameService::scene_changed) may pass over.
    std::uint64_t take_restructured_objects(std::vector<SceneObject*>& out) { return restructured_objects_.take(out); }

    // Platform services. install<Interface>(backend) files a backend under the interface game code asks for
    // (SettingsStore, InputLayer, AdBroker, ...); a backend that is a FrameService also gets the frame's
    // service moments, in install order (install input first: it is sampled first), and one that is a
    // PhysicsWorld takes the physics slot. The backend is not owned and must outlive the handle, whose
    // destruction withdraws it; see ServiceHandle for the handle's own lifetime. A later install under the
    // same interface (or into the physics slot) stands in front of the earlier one until it is withdrawn.
    // Install and withdraw between frames, never from inside one.
    template <class Interface, std::derived_from<Interface> Backend> ServiceHandle install(Backend& backend) {
        Installed entry{.type = std::type_index(typeid(Interface)), .service = static_cast<Interface*>(&backend)};
        if constexpr (std::derived_from<Backend, FrameService>) entry.frame = &backend;
        if constexpr (std::derived_from<Backend, PhysicsWorld>) entry.physics = &backend;
        return install_entry(entry);
    }
    // Components reach a service with world().service<SettingsStore>(); null when the run has none.
    template <class S> S* service() const {
        const auto it = services_by_type_.find(std::type_index(typeid(S)));
        return it == services_by_type_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // The operation boundary: runs f, ending it quietly (with a trace line) on an unset reference.
    template <class F> void guarded(const char* what, F&& f) {
        try {
            f();
        } catch (const MissingReference& missing) {
            report_missing(missing);
        } catch (const std::exception& e) {
            report_error(what, e.what());
        }
    }
    void report_missing(const MissingReference& missing);
    void report_error(std::string_view what, std::string_view message);

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class ServiceHandle;

    // One install: the backend as its interface, and the frame and physics parts it enrolled, if any.
    struct Installed {
        std::uint64_t id = 0;
        std::type_index type;
        void* service = nullptr;
        FrameService* frame = nullptr;
        PhysicsWorld* physics = nullptr;
    };
    ServiceHandle install_entry(Installed entry);
    void withdraw(std::uint64_t id);
    // Rebuilds the lookups below from the installs, in install order.
    void refile_services();

    // Hierarchy activation, depth first.
    void propagate_active(SceneObject& object, bool parent_active);
    void activate_component(Component& c);
    void deactivate_component(Component& c);
    void component_enabled_changed(Component& c);
    void set_object_active(SceneObject& object, bool active);
    void hierarchy_changed(SceneObject& object);
    void tag_changed(SceneObject& object, const std::string& old_tag);
    void index_tag(SceneObject& object, bool in);
    void added_component(SceneObject& object, Component& c);

    void apply_pending_load();
    void teardown_scene();

    // The components one frame pass visits, in scene order (their object's place, then theirs on it): the
    // started, activated components of the classes that override the pass's hook. A pass reads them as a flat
    // array of pointers. A component that stops running leaves a hole in its place, which it takes back
    // when it runs again. A newcomer goes on the end when it is the newest, and in its place at once when a
    // running pass has yet to reach it; any other waits in a batch that is merged in before the next pass.
    class RunList {
    public:
        void add(Component& c, std::uint64_t order);
        void remove(Component& c, std::uint64_t order);
        void clear();
        // Merges the batch in and, once holes outnumber members, closes them up. Never during a pass.
        void settle();
        template <class F> void walk(F&& visit);

    private:
        static constexpr std::size_t kIdle = ~std::size_t{0};
        struct Entry {
            std::uint64_t order;
            Component* component;
        };
        std::vector<std::uint64_t> orders_; // ascending
        std::vector<Component*> members_;   // null where a component left
        std::size_t holes_ = 0;
        std::vector<Entry> incoming_;
        std::vector<std::uint64_t> merged_orders_; // scratch for settle(), kept for its capacity
        std::vector<Component*> merged_members_;
        std::size_t cursor_ = kIdle; // the place a pass is at
    };
    // The hook of every component in the pass's run list, each inside an operation boundary.
    template <class F> void run_pass(FrameHook hook, const char* what, F&& call);
    void join_run_lists(Component& c);
    void leave_run_lists(Component& c);
    RunList& run_list(FrameHook hook) { return run_lists_[static_cast<std::size_t>(hook)]; }
    void run_pending_starts();
    void run_physics();
    void deliver_trigger(const TriggerEvent& e);
    void flush_destroyed();
    void destroy_now(SceneObject& object);

    const Registry* registry_;
    Content content_;
    Clock clock_;
    Log log_;
    Trace trace_;
    Random random_;
    Scheduler scheduler_;

    // Before the scenes: their objects and transforms leave the lists as they go.
    ChangeList<Transform, &Transform::moved_slot_> moved_transforms_;
    ChangeList<SceneObject, &SceneObject::restructured_slot_> restructured_objects_;

    std::unique_ptr<Scene> scene_;
    std::optional<int> pending_load_;
    std::unique_ptr<Scene> pending_built_; // a scene started in code, taking effect at once
    // Looked up by string_view every frame: a transparent hash spares building a string for each lookup.
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<SceneObject*>, TagHash, std::equal_to<>> tag_index_;
    std::array<RunList, kFrameHookCount> run_lists_;
    std::vector<Component*> pending_starts_;
    std::vector<SceneObject*> destroy_queue_;
    std::vector<TriggerEvent> trigger_events_;
    std::vector<Installed> installed_; // in install order
    std::uint64_t next_install_id_ = 1;
    std::vector<FrameService*> services_; // the installed frame services, each once, in install order
    std::unordered_map<std::type_index, void*> services_by_type_;
    PhysicsWorld* physics_ = nullptr;
    bool quit_requested_ = false;
    bool debug_draw_ = false;
    bool in_teardown_ = false;
    int call_depth_ = 0;
    bool cutting_loop_ = false; // until the outermost call returns
    std::uint64_t structure_revision_ = 0;
    std::uint64_t pose_revision_ = 0;
};

} // namespace fieldops
