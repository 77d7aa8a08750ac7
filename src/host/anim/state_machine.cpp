/*
 * Runs each layer of a controller as its own state with its own MotionPlayback, while all layers
 * read one shared list of parameter values. Game code writes values_ through the setters, and
 * late_update() advances each layer, tests its transitions in list order and enters the target of
 * the first that holds. on_create() must have loaded the asset and sized the lists before
 * on_start() enters the first states; without an asset the lists stay empty and the calls do
 * nothing.
 */
#include "host/anim/state_machine.hpp"

#include "host/anim/anim_library.hpp"
#include "host/core/format.hpp"
#include "host/core/world.hpp"

#include <algorithm>

namespace fieldops {

void StateMachine::describe(ClassInfo<StateMachine>& c) {
    c.field("controller", &StateMachine::controller)
        .op("SetTrigger", &StateMachine::SetTrigger)
        .op("ResetTrigger", &StateMachine::ResetTrigger);
}

void StateMachine::on_create() {
    if (controller.empty()) return;
    asset_ = AnimLibrary::of(world()).controller(controller.name, world().log());
    if (asset_ == nullptr) return;
    // Values start at 0, which reads as false for a bool and as not set for a trigger.
    values_.assign(asset_->params.size(), 0);
    layers_.assign(asset_->layers.size(), LayerRun{});
}

void StateMachine::on_start() {
    // A state of -1 means not entered yet; such a layer begins in the first state of its list.
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].state < 0) enter(i, 0);
}

void StateMachine::late_update() {
    if (asset_ == nullptr) return;
    const float dt = frame_time();
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].state < 0) continue;
        // Events fire inside this call, so a parameter they set can already trigger a transition
        // of this layer in the same frame.
        layers_[i].playback.advance(dt, *this);
        for (const AnimTransition& t : asset_->layers[i].transitions) {
            const int state = layers_[i].state;
            // A rule from any state does not re-enter the state it leads to, or it would restart
            // it on each frame its conditions hold. A rule that names its own target as source
            // does restart it.
            const bool from_here = t.from == AnimTransition::kAnyState ? state != t.to : state == t.from;
            // A transition without conditions always holds, as all_of is true for an empty list.
            if (!from_here || !std::all_of(t.when.begin(), t.when.end(), [&](const auto& c) { return holds(c); }))
                continue;
            // Only triggers named by the taken transition are used up. Layers share the values, so
            // later layers see them as 0 already. Clearing comes before enter(), so a trigger set
            // by an event at time 0 of the new state is kept.
            for (const AnimCondition& c : t.when)
                if (asset_->params[c.param].kind == ParamKind::Trigger) values_[c.param] = 0;
            enter(i, t.to);
            break; // one transition per layer and frame: "*" rules cannot chase each other
        }
    }
}

void StateMachine::enter(std::size_t layer, int state) {
    // The state is recorded before the playback starts, so operations called by events at time 0
    // already see the new one.
    layers_[layer].state = state;
    layers_[layer].playback.start(asset_->layers[layer].states[static_cast<std::size_t>(state)], *this);
}

bool StateMachine::holds(const AnimCondition& c) const {
    const std::int32_t v = values_[c.param];
    switch (c.op) {
    case Compare::IsSet: return v != 0;
    case Compare::Equal: return v == c.value;
    case Compare::NotEqual: return v != c.value;
    case Compare::Less: return v < c.value;
    case Compare::Greater: return v > c.value;
    }
    return false;
}

// The pointer leads into values_, which is mutable so that const readers and the setters can share
// this lookup and its reporting.
std::int32_t* StateMachine::slot(std::string_view name, ParamKind kind) const {
    if (asset_ == nullptr) return nullptr; // an idle machine: its controller's problem is already reported
    const int index = asset_->param_index(name);
    if (index >= 0 && asset_->params[static_cast<std::size_t>(index)].kind == kind)
        return &values_[static_cast<std::size_t>(index)];
    report_once(std::string("no ") + param_kind_name(kind) + " parameter " + quoted_text(name) +
                " in anim:" + controller.name);
    return nullptr;
}

std::optional<std::string> StateMachine::parameter_text(std::string_view name) const {
    // The lookup goes to the asset directly because slot() would report an unknown name.
    const int index = asset_ == nullptr ? -1 : asset_->param_index(name);
    if (index < 0) return std::nullopt;
    const std::int32_t value = values_[static_cast<std::size_t>(index)];
    if (asset_->params[static_cast<std::size_t>(index)].kind == ParamKind::Int) return std::to_string(value);
    return value != 0 ? "true" : "false";
}

void StateMachine::set_int(std::string_view name, std::int32_t value) {
    if (std::int32_t* v = slot(name, ParamKind::Int)) *v = value;
}

std::int32_t StateMachine::get_int(std::string_view name) const {
    const std::int32_t* v = slot(name, ParamKind::Int);
    return v != nullptr ? *v : 0;
}

void StateMachine::set_bool(std::string_view name, bool value) {
    if (std::int32_t* v = slot(name, ParamKind::Bool)) *v = value ? 1 : 0;
}

bool StateMachine::get_bool(std::string_view name) const {
    const std::int32_t* v = slot(name, ParamKind::Bool);
    return v != nullptr && *v != 0;
}

void StateMachine::set_trigger(std::string_view name) {
    if (std::int32_t* v = slot(name, ParamKind::Trigger)) *v = 1;
}

void StateMachine::reset_trigger(std::string_view name) {
    if (std::int32_t* v = slot(name, ParamKind::Trigger)) *v = 0;
}

std::string StateMachine::current_state(std::size_t layer) const {
    if (asset_ == nullptr || layer >= layers_.size() || layers_[layer].state < 0) return {};
    return asset_->layers[layer].states[static_cast<std::size_t>(layers_[layer].state)].name;
}

bool StateMachine::is_in_state(std::string_view state, std::size_t layer) const {
    const std::string current = current_state(layer);
    return !current.empty() && current == state;
}

// A layer that has not been entered has no motion and reads as 0, like one that does not exist.
float StateMachine::normalized_time(std::size_t layer) const {
    return layer < layers_.size() ? layers_[layer].playback.normalized_time() : 0.0f;
}

} // namespace fieldops
