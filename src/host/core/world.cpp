/*
 * Runs the frame loop of a scene and keeps the records that decide which objects and components
 * take part in it. step() applies a waiting load, takes components through starts, physics,
 * updates, routines, late updates and drawing, and removes destroyed objects near its end. A
 * component enters the passes by stages: the object flags are settled first, activate_component()
 * runs its hooks and queues a start, and run_pending_starts() puts it on the run lists. Hooks may
 * change the scene while a pass is running, so loads and destruction are only queued, and lists
 * that can grow are walked by index. While in_teardown_ is set, activation changes and new destroy
 * requests have no effect beyond an object's own flag.
 */
#include "host/core/world.hpp"

#include "host/core/format.hpp"
#include "host/core/json_source.hpp"
#include "host/core/scene_loader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_set>

namespace fieldops {

namespace {
// A component's place in the passes is its object's place, then its own among up to 2^20 on that object.
constexpr unsigned kComponentSlotBits = 20;
} // namespace

// The scheduler's hooks capture this and the trace is handed the clock member, so the world has to
// stay at one address for as long as it lives.
World::World(const Registry& registry, Content content, std::uint64_t seed)
    : registry_(&registry), content_(std::move(content)), trace_(clock_), random_(seed),
      scheduler_(Scheduler::Hooks{
          [this] { return clock_.game_time(); },
          [this] { return clock_.frame(); },
          [this](const MissingReference& m) { report_missing(m); },
          [this](const std::string& routine, const char* what) { report_error("routine " + routine, what); },
      }) {}

// Takes the scene apart while the services are still installed, so physics can still be told to
// forget its objects.
World::~World() {
    // Set here as well because teardown_scene() puts back the value it found: the world then stays
    // in teardown to its end.
    in_teardown_ = true;
    teardown_scene();
    if (!installed_.empty()) {
        // Their handles would withdraw from a world that is gone: stop where the mistake is, not later.
        std::fprintf(stderr, "[runtime] a world went with %zu services still installed: drop their handles first\n",
                     installed_.size());
        std::abort();
    }
}

// ---------------------------------------------------------------------------------------------------------
// One frame

void World::step(double real_dt) {
    clock_.tick(real_dt);
    // Scenes change only here, between frames, when no pass is walking a list and no hook is on
    // the stack.
    apply_pending_load();
    for (FrameService* s : services_) s->begin_frame();

    run_pending_starts(); // a component meets its first physics step already set up
    run_physics();

    // Physics steps and trigger hooks may have activated more components; these get their start
    // before the first update.
    run_pending_starts();
    run_pass(FrameHook::Update, "update", [](Component& c) { c.update(); });
    // Routines resume between the two passes, so late updates see what both updates and routines
    // did this frame.
    scheduler_.resume_due();
    run_pass(FrameHook::LateUpdate, "late update", [](Component& c) { c.late_update(); });
    for (FrameService* s : services_) s->after_updates();

    for (FrameService* s : services_) s->render();
    run_pass(FrameHook::Ui, "ui", [](Component& c) { c.on_ui(); });
    if (debug_draw_) run_pass(FrameHook::DebugDraw, "debug draw", [](Component& c) { c.on_debug_draw(); });

    // Destruction waits until the passes are over. Until then an object passed to destroy() stays
    // in place, so pointers to it held by queues, trigger events or message receivers remain
    // usable during the frame.
    flush_destroyed();
    // What came and went this frame is in place for the next, the debug pass's list too when it is off.
    for (RunList& list : run_lists_) list.settle();
    // Comes after the flush, so services close the frame on a scene without the removed objects.
    for (FrameService* s : services_) s->end_frame();
}

// Guards each component's call on its own, under the name of the pass, rather than the pass as a
// whole.
template <class F> void World::run_pass(FrameHook hook, const char* what, F&& call) {
    run_list(hook).walk([&](Component& c) { guarded(what, [&] { call(c); }); });
}

// ---------------------------------------------------------------------------------------------------------
// Run lists

template <class F> void World::RunList::walk(F&& visit) {
    // Merges what waited since the last pass while the cursor is idle. From here on members only
    // move behind the cursor's place, so the index stays right.
    settle();
    // By index and size read afresh: a hook may bring in a component ahead of the pass. The index is kept
    // in a local and only told to the list: the hooks read the cursor, never move it.
    struct Idle {
        std::size_t& cursor;
        // Runs on every way out of the walk, an exception included; a cursor left standing would
        // make add() believe a pass is still running.
        ~Idle() { cursor = kIdle; }
    } idle{cursor_};
    for (std::size_t i = 0; i < members_.size(); ++i) {
        cursor_ = i;
        // An empty place belongs to a component that left; remove() may also have emptied it
        // earlier in this same walk.
        if (Component* c = members_[i]) visit(*c);
    }
}

// Files a component under its order in one of three ways: into the hole it left, straight into the
// sorted arrays, or onto incoming_ for the next settle(). orders_ and members_ run in parallel and
// must change together.
void World::RunList::add(Component& c, std::uint64_t order) {
    const auto at = std::lower_bound(orders_.begin(), orders_.end(), order);
    const auto i = static_cast<std::size_t>(at - orders_.begin());
    // An order is made from the object's place and the component's slot, so an equal one can only
    // be this component's own.
    if (at != orders_.end() && *at == order) { // back in the place it left
        members_[i] = &c;
        --holes_;
        return;
    }
    // The newest of the scene goes on the end; one ahead of a running pass must be met by it, where it
    // belongs; anything else waits for the merge, so that a large activation moves the list only once.
    const bool ahead_of_pass = cursor_ != kIdle && i > cursor_;
    if (at == orders_.end() || ahead_of_pass) {
        orders_.insert(at, order);
        members_.insert(members_.begin() + static_cast<std::ptrdiff_t>(i), &c);
        return;
    }
    incoming_.push_back({order, &c});
}

// Empties the place but leaves its order behind, so a running walk keeps its index and a returning
// component finds its place by binary search.
void World::RunList::remove(Component& c, std::uint64_t order) {
    const auto at = std::lower_bound(orders_.begin(), orders_.end(), order);
    const auto i = static_cast<std::size_t>(at - orders_.begin());
    if (at != orders_.end() && *at == order && members_[i] == &c) {
        members_[i] = nullptr;
        ++holes_;
        return;
    }
    // Not in place, so it can only be waiting for the merge. The entry has to go, or settle()
    // would bring back a component that has left.
    std::erase_if(incoming_, [&](const Entry& e) { return e.component == &c; });
}

// Drops the pointers without touching the components; teardown_scene() calls it just before the
// scene itself goes.
void World::RunList::clear() {
    orders_.clear();
    members_.clear();
    incoming_.clear();
    holes_ = 0;
}

// Merges the sorted newcomers with the already sorted list in one linear sweep. Orders 1, 4, 9
// with 6 and 2 waiting become 1, 2, 4, 6, 9. It shifts members freely, so it must not run while a
// walk is under way.
void World::RunList::settle() {
    // A few holes cost the pass a test each and keep the places of components that come and go.
    const bool close_holes = holes_ * 2 > members_.size();
    if (incoming_.empty() && !close_holes) return;
    std::sort(incoming_.begin(), incoming_.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    merged_orders_.clear();
    merged_members_.clear();
    // Drops holes only when closing them; otherwise they are carried over with their orders, and
    // holes_ keeps its count.
    auto keep = [&](std::uint64_t order, Component* c) {
        if (c == nullptr && close_holes) return;
        merged_orders_.push_back(order);
        merged_members_.push_back(c);
    };
    std::size_t i = 0;
    for (const Entry& e : incoming_) {
        for (; i < orders_.size() && orders_[i] < e.order; ++i) keep(orders_[i], members_[i]);
        keep(e.order, e.component);
    }
    // What lies behind the last newcomer, or the whole list when only holes are being closed.
    for (; i < orders_.size(); ++i) keep(orders_[i], members_[i]);
    if (close_holes) holes_ = 0;
    // Swapping leaves the old arrays as the buffers of the next merge, so their capacity is used
    // again.
    orders_.swap(merged_orders_);
    members_.swap(merged_members_);
    incoming_.clear();
}

// Puts a started component on the list of each frame hook its class has. A component without a
// class description is taken to have them all.
void World::join_run_lists(Component& c) {
    const FrameHooks hooks = c.desc_ != nullptr ? c.desc_->frame_hooks() : FrameHooks::all();
    if (!hooks.any()) return;
    if (c.run_order_ == Component::kUnordered) {
        // Components are only ever added to the end of their object, so a place, once taken, stays right.
        const auto& on_object = c.owner_->components_;
        const auto slot = static_cast<std::uint64_t>(
            std::find_if(on_object.begin(), on_object.end(), [&](const auto& p) { return p.get() == &c; }) -
            on_object.begin());
        // The object's place fills the high bits, so objects run in order and components by slot
        // within them. Object 3, slot 2 gives 3 * 1048576 + 2 = 3145730, ahead of everything on
        // object 4.
        c.run_order_ = (c.owner_->order_ << kComponentSlotBits) | slot;
    }
    for (std::size_t h = 0; h < kFrameHookCount; ++h)
        if (hooks.has(static_cast<FrameHook>(h))) run_lists_[h].add(c, c.run_order_);
}

// Must pick the same hooks as join_run_lists() and use the order taken there; callers make sure
// the component has started.
void World::leave_run_lists(Component& c) {
    const FrameHooks hooks = c.desc_ != nullptr ? c.desc_->frame_hooks() : FrameHooks::all();
    for (std::size_t h = 0; h < kFrameHookCount; ++h)
        if (hooks.has(static_cast<FrameHook>(h))) run_lists_[h].remove(c, c.run_order_);
}

// Gives each queued component its one start and lets it into the passes. A component that was
// switched off while waiting is dropped, with started_ still false.
void World::run_pending_starts() {
    // Starts may activate further components, which queue behind; run until none is left.
    for (std::size_t i = 0; i < pending_starts_.size(); ++i) {
        Component* c = pending_starts_[i];
        // Cleared before the test below, so that a component skipped now can be queued again.
        c->start_queued_ = false;
        if (c->started_ || !c->active_and_enabled()) continue; // queued again on its next activation
        c->started_ = true;
        // Joined before the hook runs: if on_start() disables its own component,
        // deactivate_component() finds it on the lists and takes it off again.
        if (c->activated_) join_run_lists(*c);
        guarded("start", [&] { c->on_start(); });
    }
    pending_starts_.clear();
}

// Runs as many fixed steps as the clock hands out, possibly none in a frame. Without a physics
// service components still get their physics steps; only the simulation and its triggers are left
// out.
void World::run_physics() {
    const int steps = clock_.take_physics_steps();
    for (int step = 0; step < steps; ++step) {
        run_pass(FrameHook::PhysicsStep, "physics step", [](Component& c) { c.physics_step(); });
        if (physics_ == nullptr) continue;
        physics_->step(Clock::kPhysicsStep);
        trigger_events_.clear();
        physics_->take_trigger_events(trigger_events_);
        // Delivered within the step that raised them, so the next step of the same frame already
        // sees what the hooks changed.
        for (const TriggerEvent& e : trigger_events_) deliver_trigger(e);
        trigger_events_.clear();
    }
}

// Passes one event to the components of its receiver. The loop tests the active flag each time
// round, so a hook that deactivates the object keeps the event from the components after it.
void World::deliver_trigger(const TriggerEvent& e) {
    SceneObject& o = *e.receiver;
    if (!o.active_in_hierarchy_ || e.other == nullptr) return;
    // Like the frame hooks, but disabled components hear their triggers too, so one can re-enable itself.
    for (std::size_t k = 0; k < o.components_.size() && o.active_in_hierarchy_; ++k) {
        Component& c = *o.components_[k];
        // A component whose creation hook has not run yet must not hear a trigger first.
        if (!c.created_) continue;
        switch (e.phase) {
        case TriggerPhase::Enter: guarded("trigger enter", [&] { c.on_trigger_enter(*e.other); }); break;
        case TriggerPhase::Stay: guarded("trigger stay", [&] { c.on_trigger_stay(*e.other); }); break;
        case TriggerPhase::Exit: guarded("trigger exit", [&] { c.on_trigger_exit(*e.other); }); break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Scenes

bool World::load_scene(std::string_view name) {
    // Only records the request; the scene changes at the start of the next step(). A later request
    // replaces an earlier one, and a refused one leaves it standing.
    const int index = content_.build_index(name);
    if (index < 0) {
        log_.runtime("cannot load scene " + quoted_text(name) + ": it is not on the build list");
        return false;
    }
    pending_load_ = index;
    return true;
}

bool World::load_scene(int build_index) {
    if (build_index < 0 || build_index >= static_cast<int>(content_.build_list().size())) {
        log_.runtime("cannot load scene " + std::to_string(build_index) + ": the build list has " +
                     std::to_string(content_.build_list().size()) + " scenes");
        return false;
    }
    pending_load_ = build_index;
    return true;
}

int World::active_scene_index() const { return scene_ ? scene_->build_index() : -1; }

// Starts the scene that is waiting, if there is one. A scene built in code goes first, and a load
// requested by name or index then stays pending until the following frame.
void World::apply_pending_load() {
    if (pending_built_) {
        start_scene(std::move(pending_built_));
        return;
    }
    if (!pending_load_) return;
    const int index = *pending_load_;
    // Taken off before loading: a failed load is not tried again each frame, and a load requested
    // by the new scene's creation hooks is kept for the next frame.
    pending_load_.reset();
    const std::string& name = content_.build_list()[static_cast<std::size_t>(index)];
    LoadResult result;
    try {
        result = SceneLoader(*this).load_file(content_.scene_file(name), name, index);
    } catch (const std::exception& e) { // the file system, not the scene: the game stays where it is
        // The result still holds no scene here, so the block below logs this problem and leaves
        // the running scene in place.
        result.problems.emplace_back(content_.scene_file(name).string() + ": " + e.what());
    }
    if (!result.scene) {
        for (const SourceProblem& p : result.problems) log_.runtime(p.text);
        log_.runtime("scene " + quoted_text(name) + " not loaded: " + std::to_string(result.problems.size()) +
                     (result.problems.size() == 1 ? " problem" : " problems"));
        return;
    }
    start_scene(std::move(result.scene));
}

// Hands out an empty scene to be filled by code. It is not the current scene yet, so changes to
// its objects run no hooks until the next step() starts it.
Scene& World::begin_scene(std::string name, int build_index) {
    pending_built_ = std::make_unique<Scene>(*this, std::move(name), build_index);
    return *pending_built_;
}

// Replaces the running scene in three stages: the old one is taken apart with its hooks, the
// active flags and the tag index of the new one are settled, and then its components are
// activated.
void World::start_scene(std::unique_ptr<Scene> scene) {
    teardown_scene();
    scene_ = std::move(scene);
    ++structure_revision_;
    clock_.scene_loaded();
    trace_.event("scene", scene_->name() + " " + std::to_string(scene_->build_index()));
    // Every object is in place and findable before the first creation hook runs.
    std::vector<SceneObject*> order;
    scene_->for_each_in_order([&](SceneObject& o) {
        const SceneObject* p = o.parent();
        // Reads the parent's flag, so it relies on the walk reaching parents before their
        // children.
        o.active_in_hierarchy_ = o.active_self_ && (p == nullptr || p->active_in_hierarchy_);
        if (o.active_in_hierarchy_) {
            index_tag(o, true);
            order.push_back(&o);
        }
    });
    // Works from a list taken beforehand, because hooks may create objects. An object switched off
    // by an earlier hook is passed over here, and one already activated by a hook is not activated
    // twice.
    for (SceneObject* o : order)
        for (std::size_t k = 0; k < o->components_.size() && o->active_in_hierarchy_; ++k)
            activate_component(*o->components_[k]);
    for (FrameService* s : services_) s->scene_changed();
}

// Runs the closing hooks of the whole scene, then drops every record that points into it before
// the scene goes. All components are deactivated before the first on_destroy(), so no destruction
// hook meets a component that is still active.
void World::teardown_scene() {
    if (!scene_) return;
    // Remembered rather than simply cleared at the end, because the destructor enters with the
    // flag already set.
    const bool was_in_teardown = in_teardown_;
    in_teardown_ = true;
    // Collected up front so that hooks which create objects do not disturb a walk of the scene.
    std::vector<SceneObject*> order;
    scene_->for_each_in_order([&](SceneObject& o) { order.push_back(&o); });
    // By index: a hook may add a component to its object.
    for (SceneObject* o : order) {
        for (auto& c : o->components_) scheduler_.stop_all(*c);
        for (std::size_t k = 0; k < o->components_.size(); ++k) deactivate_component(*o->components_[k]);
    }
    for (SceneObject* o : order)
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            // An object that was never active has components without a creation hook, and those
            // get no destruction hook either.
            if (c.created_) guarded("destroy", [&] { c.on_destroy(); });
        }
    for (SceneObject* o : order)
        for (auto& c : o->components_) scheduler_.stop_all(*c); // routines started by the hooks above
    for (auto& o : scene_->objects_)
        if (physics_ != nullptr) physics_->forget(*o);
    tag_index_.clear();
    for (RunList& list : run_lists_) list.clear();
    pending_starts_.clear();
    destroy_queue_.clear();
    // Last, since the tag index, run lists and queues cleared above hold plain pointers to its
    // objects and components.
    scene_.reset();
    in_teardown_ = was_in_teardown;
}

// ---------------------------------------------------------------------------------------------------------
// Activation

void World::set_object_active(SceneObject& object, bool active) {
    if (object.active_self_ == active) return;
    object.active_self_ = active;
    // A scene built in code starts its objects itself.
    if (object.template_ || object.scene_ != scene_.get()) return;
    trace_.event("active", object.path() + (active ? " true" : " false"));
    // The flag is kept, but during teardown nothing may be activated and the closing hooks are
    // already being run by teardown_scene().
    if (in_teardown_) return;
    const SceneObject* p = object.parent();
    propagate_active(object, p == nullptr || p->active_in_hierarchy_);
}

// Works out the activity of an object again under its new parent. The revision moves even when
// activity stays the same, as the structure itself has changed.
void World::hierarchy_changed(SceneObject& object) {
    if (in_teardown_ || object.template_ || object.scene_ != scene_.get()) return;
    ++structure_revision_;
    restructured_objects_.note(object);
    const SceneObject* p = object.parent();
    propagate_active(object, p == nullptr || p->active_in_hierarchy_);
}

// Brings a subtree in line with its parent. If the root is switched on and one child has its own
// flag off, the root changes while that child and all below it are left as they were.
void World::propagate_active(SceneObject& root, bool parent_active) {
    // First flip the flags of the whole subtree, then run the hooks, so that hooks see a settled hierarchy.
    std::vector<SceneObject*> changed;
    auto flip = [&](auto& self, SceneObject& o, bool above) -> void {
        const bool now = above && o.active_self_;
        if (now == o.active_in_hierarchy_) return; // nothing below changes either
        o.active_in_hierarchy_ = now;
        index_tag(o, now);
        changed.push_back(&o);
        for (Transform* t : std::vector<Transform*>(o.transform_.children())) self(self, t->object(), now);
    };
    flip(flip, root, parent_active);
    // Each object's flag is read again here and in the inner loops, because a hook may have
    // switched it back. The nested call has then run the hooks already, and the flags on the
    // components keep them from running twice.
    for (SceneObject* o : changed) {
        if (o->active_in_hierarchy_) {
            for (std::size_t k = 0; k < o->components_.size() && o->active_in_hierarchy_; ++k)
                activate_component(*o->components_[k]);
        } else {
            for (std::size_t k = 0; k < o->components_.size() && !o->active_in_hierarchy_; ++k) {
                Component& c = *o->components_[k];
                // Stopped before on_deactivate() is called, so the hook runs with the component's
                // earlier routines already ended.
                scheduler_.stop_all(c);
                deactivate_component(c);
            }
        }
    }
}

// Takes a component as far as it can go now: creation once in its life, then activation, then a
// place in the start queue if it has never started. Calling it again on an active component does
// nothing.
void World::activate_component(Component& c) {
    if (!c.created_) {
        // Set before the hook: if on_create() changes the enabled flag and so comes back here,
        // creation does not run a second time.
        c.created_ = true;
        guarded("create", [&] { c.on_create(); });
    }
    // Tested after creation, so a disabled component on an active object is still created, and
    // on_create() can disable its component before it is activated.
    if (!c.enabled_ || c.activated_ || !c.owner_->active_in_hierarchy_) return;
    c.activated_ = true;
    ++structure_revision_;
    restructured_objects_.note(*c.owner_);
    // A component that has started before goes straight back to its place in the passes; a new one
    // joins in run_pending_starts().
    if (c.started_) join_run_lists(c);
    guarded("activate", [&] { c.on_activate(); });
    // start_queued_ keeps a component that is switched off and on again while waiting from
    // standing in the queue twice.
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        pending_starts_.push_back(&c);
    }
}

// The counterpart of activate_component(), harmless to repeat because only an activated component
// passes the first test. started_ stays set, so a later activation does not start the component
// again.
void World::deactivate_component(Component& c) {
    if (!c.activated_) return;
    c.activated_ = false;
    ++structure_revision_;
    restructured_objects_.note(*c.owner_);
    if (c.started_) leave_run_lists(c);
    guarded("deactivate", [&] { c.on_deactivate(); });
}

// Under an inactive object nothing happens yet: activate_component() reads the enabled flag when
// the object itself becomes active.
void World::component_enabled_changed(Component& c) {
    if (!c.owner_->active_in_hierarchy_ || c.owner_->template_ || in_teardown_) return;
    if (c.enabled_) {
        activate_component(c);
    } else {
        deactivate_component(c);
    }
}

// Keeps the tag index to objects active in the hierarchy. The flag on the object mirrors its
// presence, so repeated calls neither list it twice nor search for it in vain.
void World::index_tag(SceneObject& object, bool in) {
    if (object.in_tag_index_ == in) return;
    object.in_tag_index_ = in;
    auto& list = tag_index_[object.tag_];
    if (in) {
        list.push_back(&object);
    } else {
        std::erase(list, &object);
    }
}

// Expects the new tag to be on the object already, which is why the old one is passed in. The
// object goes to the end of its new list.
void World::tag_changed(SceneObject& object, const std::string& old_tag) {
    if (!object.in_tag_index_) return;
    std::erase(tag_index_[old_tag], &object);
    tag_index_[object.tag_].push_back(&object);
}

// On an active object the component is created and activated at once; otherwise this waits until
// the object becomes active.
void World::added_component(SceneObject& object, Component& c) {
    if (object.active_in_hierarchy_ && !object.template_ && !in_teardown_) activate_component(c);
}

// ---------------------------------------------------------------------------------------------------------
// Finding

SceneObject* World::find(std::string_view name) const {
    if (!scene_) return nullptr;
    SceneObject* found = nullptr;
    scene_->for_each_in_order([&](SceneObject& o) {
        if (found == nullptr && o.active_in_hierarchy_ && o.name_ == name) found = &o;
    });
    return found;
}

// Follows names down from a root, inactive objects included. For "Base/Door/Lock" it takes a root
// "Base", its first child "Door" and that one's first child "Lock". If a step fails, the next root
// named "Base" is tried.
SceneObject* World::find_path(std::string_view path) const {
    if (!scene_ || path.empty()) return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject* root : scene_->roots()) {
        if (root->name_ != first) continue;
        SceneObject* at = root;
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        while (at != nullptr && !rest.empty()) {
            const std::size_t s = rest.find('/');
            const std::string_view part = rest.substr(0, s);
            SceneObject* next = nullptr;
            for (Transform* c : at->transform_.children())
                if (c->object().name_ == part) {
                    next = &c->object();
                    break;
                }
            at = next;
            rest = s == std::string_view::npos ? std::string_view() : rest.substr(s + 1);
        }
        if (at != nullptr) return at;
    }
    return nullptr;
}

// Returns a copy, so a caller may deactivate, retag or create objects while going through the
// result.
std::vector<SceneObject*> World::find_all_with_tag(std::string_view tag) const {
    const auto it = tag_index_.find(tag);
    return it == tag_index_.end() ? std::vector<SceneObject*>{} : it->second;
}

// Gives the object that has been in this tag's list the longest, which need not be the first in
// scene order.
SceneObject* World::find_with_tag(std::string_view tag) const {
    const auto it = tag_index_.find(tag);
    return it == tag_index_.end() || it->second.empty() ? nullptr : it->second.front();
}

std::size_t World::count_with_tag(std::string_view tag) const {
    const auto it = tag_index_.find(tag);
    return it == tag_index_.end() ? 0 : it->second.size();
}

// ---------------------------------------------------------------------------------------------------------
// Creation and destruction

SceneObject& World::create_object(std::string name, SceneObject* parent) {
    if (!scene_) throw std::logic_error("create_object: no scene is loaded");
    SceneObject& o = scene_->create_object(std::move(name), parent);
    if (!in_teardown_) propagate_active(o, parent == nullptr || parent->active_in_hierarchy_);
    return o;
}

// Makes a bare component by its C++ type; it has no owner yet and no hook has run. An unregistered
// type throws instead of giving null.
std::unique_ptr<Component> World::create_component(const std::type_info& type) const {
    const ClassDesc* desc = registry_->find(type);
    if (desc == nullptr) throw std::logic_error(std::string("component class not registered: ") + type.name());
    return desc->create();
}

namespace {

// Translates references while a tree is copied: a pointer into the original tree becomes the
// matching copy, and any other, null included, is returned as it is. So a copy keeps sharing the
// objects outside its tree.
class CopyMap final : public CloneMap {
public:
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    SceneObject* map(SceneObject* o) const override {
        const auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* map(Component* c) const override {
        const auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
    Transform* map(Transform* t) const override {
        // Tested first because the lookup goes through the transform's object.
        if (t == nullptr) return nullptr;
        const auto it = objects.find(&t->object());
        return it == objects.end() ? t : &it->second->transform();
    }
};

} // namespace

SceneObject& World::instantiate(const SceneObject& original) {
    // Takes the original's world pose, so a copy of a nested object appears in the same place
    // although it has no parent.
    return instantiate(original, original.transform().position(), original.transform().rotation(), nullptr);
}

// Copies a tree in a fixed order: objects and bare components, then the parent link, the fields,
// the pose and finally activation. No hook of the copy runs before all of it is in place. The pose
// is in world terms, also when a parent is given.
SceneObject& World::instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    if (!scene_) throw std::logic_error("instantiate: no scene is loaded");
    CopyMap map;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    // Objects first, so that references inside the copied tree can point at the copies.
    auto copy_tree = [&](auto& self, const SceneObject& from, SceneObject* to_parent) -> SceneObject& {
        SceneObject& to = scene_->create_object(from.name_, to_parent);
        to.tag_ = from.tag_;
        to.layer_ = from.layer_;
        to.active_self_ = from.active_self_;
        to.transform_.set_local_position(from.transform_.local_position());
        to.transform_.set_local_rotation(from.transform_.local_rotation());
        to.transform_.set_local_scale(from.transform_.local_scale());
        map.objects.emplace(&from, &to);
        pairs.emplace_back(&from, &to);
        for (const auto& c : from.components_) {
            std::unique_ptr<Component> copy = c->class_desc().create();
            map.components.emplace(c.get(), copy.get());
            // Set and added directly rather than through added_component(), which could run
            // creation hooks before the fields are filled.
            copy->owner_ = &to;
            to.components_.push_back(std::move(copy));
        }
        for (const Transform* child : from.transform_.children()) self(self, child->object(), &to);
        return to;
    };
    // Parented once the copy is complete: a parent inside the original's tree must not be copied into itself.
    SceneObject& root = copy_tree(copy_tree, original, nullptr);
    // link() does not tell the world, so the copy is not activated here while its fields are still
    // unset.
    if (parent != nullptr) root.transform_.link(&parent->transform_, false);
    // Components were copied in the same order, so slot k on the copy matches slot k on the
    // original. This has to wait for the whole tree, as a field may refer to an object copied
    // later.
    for (const auto& [from, to] : pairs)
        for (std::size_t k = 0; k < from->components_.size(); ++k)
            for (const auto& f : from->components_[k]->class_desc().fields())
                f->clone(*to->components_[k], *from->components_[k], map);
    // After the link, because a world pose is turned into local values through the parent.
    root.transform_.set_position_and_rotation(position, rotation);
    if (!in_teardown_) propagate_active(root, parent == nullptr || parent->active_in_hierarchy_);
    return root;
}

// Returns the scene's template of that name, loading it on demand. Problems are logged, and an
// exception while loading gives null instead of reaching the caller.
SceneObject* World::prefab(std::string_view name) {
    if (!scene_) return nullptr;
    if (SceneObject* built = scene_->prefab_template(name)) return built;
    std::vector<SourceProblem> problems;
    SceneObject* t = nullptr;
    try {
        t = SceneLoader(*this).load_template(*scene_, std::string(name), problems);
    } catch (const std::exception& e) {
        problems.emplace_back("prefab " + quoted_text(name) + ": " + e.what());
    }
    for (const SourceProblem& p : problems) log_.runtime(p.text);
    return t;
}

// Only marks and queues the object; flush_destroyed() does the work at the end of the frame. Null,
// a template, an object of another scene or one already marked is ignored.
void World::destroy(SceneObject* object) {
    if (object == nullptr || object->destroy_pending_ || object->template_ || in_teardown_ ||
        object->scene_ != scene_.get())
        return;
    object->destroy_pending_ = true;
    destroy_queue_.push_back(object);
}

namespace {

// The set of objects and components about to go, against which the remaining reference fields are
// tested. A transform counts as dying when its object does.
class DyingObjects final : public DyingSet {
public:
    std::unordered_set<const SceneObject*> objects;
    std::unordered_set<const Component*> components;
    bool dying(const SceneObject* o) const override { return objects.contains(o); }
    bool dying(const Component* c) const override { return components.contains(c); }
    bool dying(const Transform* t) const override { return objects.contains(&t->object()); }
};

} // namespace

// Works in rounds until the queue stays empty. Each round gathers the queued objects with all
// below them, deactivates them, runs their destruction hooks, clears what still points at them and
// only then removes them.
void World::flush_destroyed() {
    // Destruction hooks may destroy more; those go in the same flush.
    while (!destroy_queue_.empty() && scene_) {
        // Emptied before any hook runs, so what the hooks destroy gathers in a fresh queue for the
        // next round.
        const std::vector<SceneObject*> queued = std::exchange(destroy_queue_, {});
        std::vector<SceneObject*> batch;
        std::unordered_set<const SceneObject*> in_batch;
        for (SceneObject* o : queued) {
            // A child destroyed on its own and again with its parent goes once.
            if (in_batch.contains(o)) continue;
            trace_.event("destroy", o->path());
            scene_->for_each_below(*o, [&](SceneObject& d) {
                if (!in_batch.insert(&d).second) return;
                // Marks the objects below as well, so that a hook calling destroy() on one of them
                // does not queue it again.
                d.destroy_pending_ = true;
                batch.push_back(&d);
            });
        }
        // By index: a hook may add a component to its dying object; it gets its closing hooks too.
        for (SceneObject* o : batch) {
            for (std::size_t k = 0; k < o->components_.size(); ++k) {
                Component& c = *o->components_[k];
                scheduler_.stop_all(c);
                deactivate_component(c);
            }
        }
        DyingObjects dying;
        for (SceneObject* o : batch) {
            dying.objects.insert(o);
            for (std::size_t k = 0; k < o->components_.size(); ++k) {
                Component& c = *o->components_[k];
                // Once more, for a component that a hook has added or switched back on since the
                // loop above.
                deactivate_component(c);
                if (c.created_) guarded("destroy", [&] { c.on_destroy(); });
                scheduler_.stop_all(c);
                dying.components.insert(&c);
            }
        }
        for (SceneObject* o : batch) {
            // Left until the hooks are done: during them a dying object can still be found by tag
            // and still receives messages.
            index_tag(*o, false);
            o->active_in_hierarchy_ = false;
            if (physics_ != nullptr) physics_->forget(*o);
            // Routines the hooks of later objects started here (a message to a dying parent).
            for (auto& c : o->components_) scheduler_.stop_all(*c);
            // What the hooks put under a dying object goes with it, in the next round.
            for (Transform* t : std::vector<Transform*>(o->transform_.children())) {
                if (dying.objects.contains(&t->object())) continue;
                // Detached with its world pose kept and without telling the world, so it is not
                // removed along with its old parent before its own closing hooks have run.
                t->link(nullptr, true);
                destroy(&t->object());
            }
        }
        // These pointers would outlive their components and be followed by the next
        // run_pending_starts().
        std::erase_if(pending_starts_, [&](Component* c) { return dying.components.contains(c); });
        // What is left of the scene forgets the dying objects: an unset reference, never a dangling one.
        for (const auto& o : scene_->objects_) {
            if (dying.objects.contains(o.get())) continue;
            for (const auto& c : o->components_)
                for (const FieldInfo* f : c->class_desc().reference_fields()) f->forget(*c, dying);
        }
        scene_->remove(dying.objects);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Messages and calls

bool World::call(Component& target, const OpInfo& op, const Arg& arg) {
    // Once the limit is hit, further calls are refused until the outermost one returns. Otherwise
    // operations that each make two calls would branch out again from every level on the way back.
    if (cutting_loop_) return false;
    if (call_depth_ >= kMaxNestedCalls) {
        cutting_loop_ = true;
        log_.runtime(target.owner().path() + "/" + target.class_name() + "." + op.name() + ": a loop of calls nested " +
                     std::to_string(kMaxNestedCalls) + " deep, cut here");
        return false;
    }
    // Counts down on every way out, an exception included; the return to zero lifts the refusal.
    struct Depth {
        World& world;
        explicit Depth(World& w) : world(w) { ++world.call_depth_; }
        ~Depth() {
            if (--world.call_depth_ == 0) world.cutting_loop_ = false;
        }
    } depth(*this);
    bool ok = true;
    guarded("call", [&] { ok = op.invoke(target, arg); });
    if (!ok)
        report_error(target.owner().path() + "/" + target.class_name() + "." + op.name(),
                     std::string("expects ") + arg_kind_name(op.arg()) + ", got " + arg_kind_name(arg_kind_of(arg)));
    return ok;
}

// Offers a message to each component of an active object that has an operation of that name,
// enabled or not. It counts as received once such an operation exists, even if the call itself
// fails.
bool World::send_message(SceneObject& target, std::string_view name, const Arg& arg, bool require_receiver) {
    bool received = false;
    if (target.active_in_hierarchy_) {
        // Copied first, because an operation may add components to its object; those do not get
        // this message.
        std::vector<Component*> receivers;
        for (const auto& c : target.components_) receivers.push_back(c.get());
        for (Component* c : receivers) {
            if (const OpInfo* op = c->class_desc().op(name)) {
                received = true;
                call(*c, *op, arg);
            }
        }
    }
    if (!received && require_receiver)
        log_.runtime("message " + quoted_text(name) + " to " + target.path() + " has no receiver");
    return received;
}

bool World::send_message_upwards(SceneObject& target, std::string_view name, const Arg& arg, bool require_receiver) {
    bool received = false;
    // The send stands before the "or", so parents are still reached after a receiver was found.
    // The parent is read after each send, so a receiver that moves its object changes the way up.
    for (SceneObject* o = &target; o != nullptr; o = o->parent()) received = send_message(*o, name, arg) || received;
    if (!received && require_receiver)
        log_.runtime("message " + quoted_text(name) + " to " + target.path() + " and its parents has no receiver");
    return received;
}

// ---------------------------------------------------------------------------------------------------------
// Services

ServiceHandle World::install_entry(Installed entry) {
    entry.id = next_install_id_++;
    installed_.push_back(entry);
    refile_services();
    return ServiceHandle(*this, entry.id);
}

void World::withdraw(std::uint64_t id) {
    std::erase_if(installed_, [id](const Installed& i) { return i.id == id; });
    refile_services();
}

// Rebuilds the lookups from installed_ each time, so withdrawing a service brings back the one it
// covered. With physics A and then B installed, B is used; once B is withdrawn, A is again. Frame
// calls follow the order of installation.
void World::refile_services() {
    services_.clear();
    services_by_type_.clear();
    physics_ = nullptr;
    // Later installs stand in front of earlier ones; a backend filed under two interfaces gets its frame
    // moments once.
    for (const Installed& i : installed_) {
        services_by_type_.insert_or_assign(i.type, i.service);
        if (i.frame != nullptr && std::ranges::find(services_, i.frame) == services_.end())
            services_.push_back(i.frame);
        if (i.physics != nullptr) physics_ = i.physics;
    }
}

// The exchange empties the handle before withdrawing, so a second reset does nothing. It must
// happen while the world is still alive.
void ServiceHandle::reset() {
    if (World* world = std::exchange(world_, nullptr)) world->withdraw(id_);
    id_ = 0;
}

// ---------------------------------------------------------------------------------------------------------

void World::set_time_scale(float scale) {
    const float before = clock_.time_scale();
    clock_.set_time_scale(scale);
    // Compares the clock's own value before and after, not the argument, so the trace shows the
    // scale actually in force and setting the same one again leaves no event.
    if (clock_.time_scale() != before) trace_.event("timescale", format_float3(clock_.time_scale()));
}

// Raises a flag and traces it once; the current frame still runs to its end.
void World::quit() {
    if (quit_requested_) return;
    quit_requested_ = true;
    trace_.event("quit", "");
}

// Missing references go to the trace, while report_error() writes to the log.
void World::report_missing(const MissingReference& missing) { trace_.event("missing", missing.where()); }

void World::report_error(std::string_view what, std::string_view message) {
    log_.runtime(std::string(what) + ": " + std::string(message));
}

} // namespace fieldops
