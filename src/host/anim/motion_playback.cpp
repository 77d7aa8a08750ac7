/*
 * Runs one motion on an object by turning elapsed seconds into normalized time, firing the events
 * that time crosses and writing sampled track values into components. MotionPlayback::start()
 * resolves the track targets once into bound_ and hops_, and advance() then moves time, fires
 * events and applies tracks, in that order. Events go through AnimComponent::fire_event(), whose
 * operations may restart or stop the very playback that fired them; run_ lets advance() notice
 * this. Targets are held as plain pointers without ownership, so apply() looks for them in the
 * live hierarchy on each step.
 */
#include "host/anim/motion_playback.hpp"

#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace fieldops {

namespace {
constexpr double kMaxPasses = 1000; // per event and frame
} // namespace

void AnimComponent::report_once(const std::string& what) const {
    // insert() reports true only for a text not yet in the set, so a problem met on each frame
    // reaches the log once.
    if (reported_.insert(what).second) world().log().runtime(class_name() + " on " + owner().path() + ": " + what);
}

void AnimComponent::report_once(const std::string& where, const std::string& what) const {
    if (where.empty()) return report_once(what); // a motion built in code has no file
    // The location is part of the key, so the same problem at two places in an asset is logged for
    // both.
    if (reported_.insert(where + ": " + what).second)
        world().log().runtime(where + ": " + class_name() + " on " + owner().path() + ": " + what);
}

void AnimComponent::fire_event(const std::string& call) {
    // An operation may add components; the receivers are the ones there when the event fired.
    std::vector<Component*> receivers;
    for (const auto& c : owner().components()) receivers.push_back(c.get());
    bool received = false;
    for (Component* c : receivers) {
        const OpInfo* op = c->class_desc().op(call);
        // An operation that takes an argument is passed over like a missing one and does not count
        // as a receiver.
        if (op == nullptr || op->arg() != ArgKind::None) continue;
        received = true;
        world().call(*c, *op, {});
    }
    if (!received) report_once("event " + call + " has no receiver");
}

void MotionPlayback::start(const Motion& motion, AnimComponent& self, unsigned effects) {
    static std::uint64_t runs = 0;
    clear();
    motion_ = &motion;
    // The counter is shared by all playbacks and its first value is 1, so a run never equals the 0
    // that clear() leaves. A changed run_ therefore reveals a stop as well as a restart.
    run_ = ++runs;
    for (const AnimTrack& track : motion.tracks) bind(track, self);
    if ((effects & kEvents) != 0)
        for (const AnimEvent& e : motion.events)
            if (e.at <= 0.0f) self.fire_event(e.call);
    if ((effects & kTracks) != 0) apply(self);
}

void MotionPlayback::advance(float dt, AnimComponent& self, unsigned effects) {
    if (motion_ == nullptr) return;
    const Motion& m = *motion_;
    const double before = time_;
    const std::uint64_t run = run_;
    // Time is a fraction of the length: 0.5 s of a 2 s motion adds 0.25. A looping motion keeps
    // its whole passes here, which the event count below needs.
    time_ += static_cast<double>(dt) / m.length;
    if (!m.loop && time_ > 1.0) time_ = 1.0;
    for (const AnimEvent& e : m.events) {
        if ((effects & kEvents) == 0) break;
        // With at = 0.25, a step from 0.2 to 2.3 gives floor(2.05) - floor(-0.05) = 2 + 1 = 3
        // passes: at 0.25, 1.25 and 2.25. An event at 0 that start() fired is not counted again,
        // since both floors begin from 0.
        if (m.loop) {
            // Each crossing of at + k for a whole k is one more pass over the event.
            // Held to a bound: a length far below the step would otherwise pass an event without end.
            const double times = std::min(std::floor(time_ - e.at) - std::floor(before - e.at), kMaxPasses);
            for (double i = 0; i < times && run == run_; ++i) self.fire_event(e.call);
        } else if (before < e.at && e.at <= time_) {
            // The start of the interval is excluded and its end included. An event at 1 fires on
            // the step that reaches the end, and not afterwards, because before is then 1 too.
            self.fire_event(e.call);
        }
        if (run != run_) return; // an event restarted or stopped this playback: the new run has applied itself
    }
    if ((effects & kTracks) != 0) apply(self);
}

float MotionPlayback::normalized_time() const {
    if (motion_ == nullptr) return 0.0f;
    // A looping time of 2.25 reads as 0.25, and exactly 1 reads as 0.
    return static_cast<float>(motion_->loop ? time_ - std::floor(time_) : time_);
}

void MotionPlayback::bind(const AnimTrack& track, AnimComponent& self) {
    const TrackTarget& target = track.target;
    Bound b{&track, hops_.size(), 0, nullptr, nullptr};
    // A track that does not bind leaves no hops behind.
    const auto unbound = [&] { hops_.resize(b.first_hop); };
    SceneObject* at = &self.owner();
    // The first child with the name wins among duplicates. An empty path leaves the target on the
    // animated object itself.
    for (const std::string& name : target.path) {
        SceneObject* next = nullptr;
        for (Transform* child : at->transform().children())
            if (child->object().name() == name) {
                next = &child->object();
                break;
            }
        if (next == nullptr) {
            self.report_once(target.where, "track " + target.text + ": " + at->path() + " has no child " + name);
            unbound();
            return;
        }
        hops_.push_back(next);
        ++b.hop_count;
        at = next;
    }
    if (target.type == k_transform_track_type) {
        b.position_axis = transform_track_axis(target);
        if (b.position_axis < 0) {
            self.report_once(target.where, "track " + target.text + ": " + k_transform_track_parts);
            return;
        }
        bound_.push_back(std::move(b));
        return;
    }
    b.component = at->component_named(target.type);
    if (b.component == nullptr) {
        self.report_once(target.where, "track " + target.text + ": no " + target.type + " on " + at->path());
        unbound();
        return;
    }
    b.field = b.component->class_desc().field(target.field);
    // The part is looked up once here so that a wrong one is reported at the start instead of
    // being skipped silently on each step.
    if (b.field == nullptr || b.field->float_part(*b.component, target.part) == nullptr) {
        self.report_once(target.where, "track " + target.text + ": " + target.type + "." + target.field +
                                           (b.field == nullptr ? " is not a field" : " has no float there"));
        unbound();
        return;
    }
    bound_.push_back(b);
}

void MotionPlayback::apply(AnimComponent& self) {
    const float t = normalized_time();
    for (const Bound& b : bound_) {
        // Pointers are only compared until the chain is known to be alive: a target destroyed since the start
        // is skipped, never written through.
        SceneObject* at = &self.owner();
        bool alive = true;
        for (std::size_t h = b.first_hop; h < b.first_hop + b.hop_count; ++h) {
            SceneObject* hop = hops_[h];
            bool found = false;
            for (const Transform* child : at->transform().children()) found = found || &child->object() == hop;
            if (!found) {
                alive = false;
                break;
            }
            at = hop;
        }
        if (!alive) continue;
        if (b.position_axis >= 0) {
            Transform& moved = at->transform();
            // The whole position is read back and one axis replaced, so separate tracks can drive
            // x, y and z without undoing each other.
            Vec3 position = moved.local_position();
            position[b.position_axis] = b.track->sample(t);
            moved.set_local_position(position);
            continue;
        }
        bool present = false;
        // The component may have been removed while its object lives on, so it is looked for by
        // address before use.
        for (const auto& c : at->components()) present = present || c.get() == b.component;
        if (!present) continue;
        if (float* value = b.field->float_part(*b.component, b.track->target.part)) *value = b.track->sample(t);
    }
}

} // namespace fieldops
