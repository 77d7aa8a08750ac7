/*
 * Plays a script of timed inputs into the same held-control state that the layer's queries read.
 * The constructor sorts event indices into two queues, one by frame and one by time. Each
 * begin_frame lets go of the last taps, moves what has come due from both queues into one batch
 * and applies it. An event either changes a control or acts directly on a scene object found by
 * its path.
 */
#include "host/input/scripted_input.hpp"

#include "host/core/format.hpp"
#include "host/core/log.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/pointer_click.hpp"
#include "host/ui/gui.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"

#include <algorithm>

namespace fieldops {

namespace {

constexpr double kTimeSlack = 1e-9; // s: 0.1 + 0.2 steps reach 0.3

// Needs an event with a frame. Negative frames count as frame 0, for sorting and for the due test
// alike.
long long due_frame(const InputEvent& e) { return std::max(*e.frame, 0LL); }

} // namespace

ScriptedInput::ScriptedInput(World& world, InputScript script, InputBindings bindings, RealClock real_time)
    : world_(&world), script_(std::move(script)), controls_(std::move(bindings)), real_time_(std::move(real_time)) {
    // The lambda holds the world pointer, not this object, so the world must outlive the clock.
    if (!real_time_) real_time_ = [w = world_] { return w->clock().real_time(); };
    for (std::size_t i = 0; i < script_.events.size(); ++i) {
        const InputEvent& e = script_.events[i];
        // An event with both a frame and a time goes by its frame.
        if (e.frame) by_frame_.push_back(i);
        else if (e.time) by_time_.push_back(i);
        else ++played_; // never due
    }
    const auto& events = script_.events;
    // begin_frame stops at the first event not yet due, so each list must ascend: with frames 5, 2
    // left unsorted, the second would wait until frame 5.
    std::stable_sort(by_frame_.begin(), by_frame_.end(),
                     [&](std::size_t a, std::size_t b) { return due_frame(events[a]) < due_frame(events[b]); });
    std::stable_sort(by_time_.begin(), by_time_.end(),
                     [&](std::size_t a, std::size_t b) { return *events[a].time < *events[b].time; });
    // An index enters the batch once at most, so the batch never has to grow during a frame.
    due_now_.reserve(script_.events.size());
}

void ScriptedInput::begin_frame() {
    controls_.next_frame();
    // Let go before this frame's events are applied, so that a press or tap of the same name due
    // now leaves it held.
    for (const std::string& name : tap_releases_) controls_.set_held(name, false);
    tap_releases_.clear();

    due_now_.clear();
    while (next_frame_event_ < by_frame_.size() && due(script_.events[by_frame_[next_frame_event_]]))
        due_now_.push_back(by_frame_[next_frame_event_++]);
    while (next_time_event_ < by_time_.size() && due(script_.events[by_time_[next_time_event_]]))
        due_now_.push_back(by_time_[next_time_event_++]);
    // Events due together play in the order the script lists them.
    std::sort(due_now_.begin(), due_now_.end());
    for (std::size_t i : due_now_) apply(script_.events[i]);
    // Counted only after the whole batch has been applied. Events that found no object count too,
    // so a mistyped path cannot keep finished() false.
    played_ += due_now_.size();
}

bool ScriptedInput::due(const InputEvent& e) const {
    if (e.frame) return static_cast<long long>(world_->frame()) >= due_frame(e);
    // A clock summed from eight steps of 0.1 reads 0.7999999999999999; the slack lets an event at
    // 0.8 play in that frame and not one later.
    return real_time_() + kTimeSlack >= *e.time;
}

// A missing value reads as 0. A move or look without exactly two values matches no branch and does
// nothing, as does an unknown action.
void ScriptedInput::apply(const InputEvent& e) {
    const float value = e.values.empty() ? 0.0f : e.values[0];
    if (e.action == "press") {
        controls_.set_held(e.name, true);
    } else if (e.action == "release") {
        controls_.set_held(e.name, false);
    } else if (e.action == "tap") {
        controls_.set_held(e.name, true);
        tap_releases_.push_back(e.name);
    } else if (e.action == "axis") {
        controls_.set_axis(e.name, value);
    } else if (e.action == "move" && e.values.size() == 2) {
        controls_.set_axis(axes::kMoveX, e.values[0]);
        controls_.set_axis(axes::kMoveZ, e.values[1]);
    } else if (e.action == "look" && e.values.size() == 2) {
        controls_.set_axis(axes::kLookYaw, e.values[0]);
        controls_.set_axis(axes::kLookPitch, e.values[1]);
    } else if (e.action == "pick" || e.action == "gui") {
        SceneObject* o = world_->find_path(e.name);
        if (o == nullptr) {
            world_->log().runtime("input script: no object " + quoted_text(e.name) + " to " + e.action);
        } else if (e.action == "pick") {
            pointer_click(*world_, *o);
        } else if (Gui* gui = world_->service<Gui>()) {
            gui->drag_slider_of(*o, value);
        }
    } else if (e.action == "click" || e.action == "slider") {
        // A path the scene does not have is most likely a typo in the script: say so once, when it is due.
        SceneObject* o = world_->find_path(e.name);
        if (o == nullptr) {
            world_->log().runtime("input script: no object " + quoted_text(e.name) + " to " + e.action);
        } else if (e.action == "click") {
            if (auto* button = o->get_component<PushButton>()) button->click();
        } else if (auto* slider = o->get_component<Slider>()) {
            slider->drag_to(value);
        }
    }
}

} // namespace fieldops
