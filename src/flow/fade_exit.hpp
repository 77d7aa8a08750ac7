#pragma once

#include "flow/flow_switches.hpp"
#include "flow/release_track.hpp"
#include "host/anim/state_machine.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"

#include <string>

namespace fieldops {

// When a fade-out exit acts.
enum class ExitWhen {
    EachFrame,     // every frame while active
    UseHeldInside, // each physics step a "Player" collider stays inside while "Use" is held
    PlayerEnters,  // a "Player" collider enters
    AnyEnters,     // any collider enters
};

struct FadeExitNames {
    const char* type;
    ExitWhen when;
    bool releases; // releases its level on "Level", with its own class-wide copy refreshed on creation
};

// A level exit: starts the fade animation's "FadeOut" and releases its level; the animation's end event
// calls OnFadeComplete, which loads the next level. An unset animator stops the step before the release.
template <const FadeExitNames& N> class FadeExitOf final : public Component {
public:
    static constexpr const FadeExitNames& names = N;
    static inline int releasedLevelStatic = tracks::level.initial;

    int releasedLevel = 0;
    std::string nextLevel;
    StateMachine* animator = nullptr;
    int timeLeft = 5; // carried for the content

    void FadeToLevel() { need(animator).set_trigger("FadeOut"); }
    void OnFadeComplete() { world().load_scene(nextLevel); }
    void ButtonMenu() { world().load_scene(k_mission_menu_scene); }

    static void describe(ClassInfo<FadeExitOf>& c) {
        if constexpr (N.releases) {
            c.class_value("releasedLevelStatic", &releasedLevelStatic)
                .field("releasedLevel", &FadeExitOf::releasedLevel);
        }
        c.field("nextLevel", &FadeExitOf::nextLevel, {.names = FieldCheck::Names::Scene})
            .field("animator", &FadeExitOf::animator);
        if constexpr (N.when == ExitWhen::EachFrame) c.field("timeLeft", &FadeExitOf::timeLeft);
        c.op("FadeToLevel", &FadeExitOf::FadeToLevel).op("OnFadeComplete", &FadeExitOf::OnFadeComplete);
        if constexpr (N.releases) c.op("ButtonMenu", &FadeExitOf::ButtonMenu);
    }

protected:
    void on_create() override {
        if constexpr (N.releases) refresh_copy(*this, tracks::level, releasedLevelStatic);
    }
    void update() override {
        if constexpr (N.when == ExitWhen::EachFrame) exit();
    }
    void on_trigger_stay(Component& other) override {
        if constexpr (N.when == ExitWhen::UseHeldInside) {
            if (button_held(world(), "Use") && other.owner().compare_tag("Player")) exit();
        }
    }
    void on_trigger_enter(Component& other) override {
        if constexpr (N.when == ExitWhen::PlayerEnters) {
            if (other.owner().compare_tag("Player")) exit();
        } else if constexpr (N.when == ExitWhen::AnyEnters) {
            exit();
        }
    }

private:
    void exit() {
        FadeToLevel();
        if constexpr (N.releases) release_level(*this, tracks::level, releasedLevelStatic, releasedLevel);
    }
};

inline constexpr FadeExitNames k_end_auto_unlock{
    .type = "EndAutoUnlockLevel", .when = ExitWhen::EachFrame, .releases = true};
inline constexpr FadeExitNames k_end_unlock{
    .type = "EndUnlockLevel", .when = ExitWhen::UseHeldInside, .releases = true};
inline constexpr FadeExitNames k_enter_unlock{
    .type = "EnterUnlockLevel", .when = ExitWhen::PlayerEnters, .releases = true};
inline constexpr FadeExitNames k_end_unlock_new{
    .type = "EndUnlockLevelNew", .when = ExitWhen::AnyEnters, .releases = false};

using EndAutoUnlockLevel = FadeExitOf<k_end_auto_unlock>;
using EndUnlockLevel = FadeExitOf<k_end_unlock>;
using EnterUnlockLevel = FadeExitOf<k_enter_unlock>;
using EndUnlockLevelNew = FadeExitOf<k_end_unlock_new>;

} // namespace fieldops
