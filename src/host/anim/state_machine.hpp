#pragma once

#include "host/anim/motion_playback.hpp"
#include "host/core/reflection.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

// Runs a controller (content/anims/NAME.json): parameters set by game code, layers each in one state,
// transitions taken after the frame's updates, events calling operations on this object, tracks driving
// fields of it and its children. A missing or bad controller leaves it idle.
class StateMachine final : public AnimComponent {
public:
    AnimRef controller;

    static void describe(ClassInfo<StateMachine>& c);

    // An unknown name, or one of another kind, is reported once and otherwise ignored (reads give 0 / false).
    void set_int(std::string_view name, std::int32_t value);
    std::int32_t get_int(std::string_view name) const;
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    // Stays set until a transition that waits for it fires, or until reset.
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);

    bool loaded() const { return asset_ != nullptr; }
    std::size_t layer_count() const { return layers_.size(); }
    // Empty when the layer does not exist or the controller is not loaded.
    std::string current_state(std::size_t layer = 0) const;
    bool is_in_state(std::string_view state, std::size_t layer = 0) const;
    float normalized_time(std::size_t layer = 0) const;
    // For watching: a parameter's value as the trace prints it (an int in decimal, a bool or trigger as true or
    // false), or nothing when the controller has no parameter of that name. Reports nothing.
    std::optional<std::string> parameter_text(std::string_view name) const;

    void SetTrigger(const std::string& name) { set_trigger(name); }
    void ResetTrigger(const std::string& name) { reset_trigger(name); }

protected:
    void on_create() override;
    void on_start() override;
    void late_update() override;

private:
    struct LayerRun {
        int state = -1;
        MotionPlayback playback;
    };
    // The parameter's slot, or null (reported) when the controller has none of that name and kind.
    std::int32_t* slot(std::string_view name, ParamKind kind) const;
    bool holds(const AnimCondition& c) const;
    void enter(std::size_t layer, int state);

    const AnimController* asset_ = nullptr;
    mutable std::vector<std::int32_t> values_; // one per parameter; bools and triggers 0 or 1
    std::vector<LayerRun> layers_;
};

} // namespace fieldops
