#pragma once

#include "host/anim/anim_asset.hpp"
#include "host/core/component.hpp"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fieldops {

class FieldInfo;
class MotionPlayback;

// What the state machine and the clip player share: reporting a problem once, calling an event's operation on
// the components of the animated object.
class AnimComponent : public Component {
protected:
    // "[runtime] StateMachine on PATH: what", once per distinct text for this component.
    void report_once(const std::string& what) const;
    // The same, led by the "file:line:col" in the asset the problem comes from.
    void report_once(const std::string& where, const std::string& what) const;
    // Calls the no-argument operation on every component of this object that registers it.
    void fire_event(const std::string& call);

private:
    friend class MotionPlayback;
    mutable std::set<std::string> reported_;
};

// One state or clip running on an object: its normalized time, the events that time crosses and the fields its
// tracks drive. Tracks resolve when it starts; a target that goes away later is passed over.
class MotionPlayback {
public:
    // What a step of the playback does besides moving its time.
    enum Effects : unsigned { kTracks = 1u, kEvents = 2u, kAll = kTracks | kEvents };

    // At normalized time 0: resolves the tracks, fires the events at 0 and applies the tracks.
    void start(const Motion& motion, AnimComponent& self, unsigned effects = kAll);
    // Advances by dt seconds, firing the events crossed on the way (once per loop for a looping motion).
    void advance(float dt, AnimComponent& self, unsigned effects = kAll);
    // Keeps the lists' room: a state machine enters a state many times, and an entry allocates nothing.
    void clear() {
        motion_ = nullptr;
        time_ = 0.0;
        run_ = 0;
        bound_.clear();
        hops_.clear();
    }

    const Motion* motion() const { return motion_; }
    // 0 to 1; a looping motion wraps, another stays at 1 from its end on.
    float normalized_time() const;
    bool finished() const { return motion_ != nullptr && !motion_->loop && time_ >= 1.0; }

private:
    struct Bound {
        const AnimTrack* track;
        std::size_t first_hop; // in hops_: from the animated object down to the target's object
        std::size_t hop_count;
        Component* component;
        const FieldInfo* field;
        int position_axis = -1; // a "Transform.position" track: the local position's part it drives
    };
    void bind(const AnimTrack& track, AnimComponent& self);
    void apply(AnimComponent& self);

    const Motion* motion_ = nullptr;
    double time_ = 0.0;     // normalized, counting whole loops
    std::uint64_t run_ = 0; // which start this is, so an event that restarts the playback ends the old step
    std::vector<Bound> bound_;
    std::vector<SceneObject*> hops_; // every bound track's hops, one track after another
};

} // namespace fieldops
