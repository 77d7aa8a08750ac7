#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace fieldops {

// A story trigger has at most this many object fields, and a list at most this many steps.
inline constexpr std::size_t k_story_refs = 7;
inline constexpr std::size_t k_story_steps = 6;

// What sets a trigger off.
enum class StoryCondition : std::uint8_t {
    Never,       // the trigger does nothing at all
    Enter,       // a collider enters the volume, once per entry
    StayWithUse, // each physics step a collider is inside while "Use" is held
};

// One step of a trigger's lists; End closes a list.
enum class StoryAct : std::uint8_t { End, Show, Hide, Destroy, DestroySelf, StartWait };
struct StoryStep {
    StoryAct act = StoryAct::End;
    std::int8_t ref = -1; // index into StoryTriggerNames::refs, for Show, Hide and Destroy
};
using StoryStepList = std::array<StoryStep, k_story_steps>;

constexpr StoryStep show(std::int8_t ref) { return {.act = StoryAct::Show, .ref = ref}; }
constexpr StoryStep hide(std::int8_t ref) { return {.act = StoryAct::Hide, .ref = ref}; }
constexpr StoryStep destroy(std::int8_t ref) { return {.act = StoryAct::Destroy, .ref = ref}; }
constexpr StoryStep destroy_self() { return {.act = StoryAct::DestroySelf}; }
constexpr StoryStep start_wait() { return {.act = StoryAct::StartWait}; }

// What tells the members of the story-trigger family apart.
struct StoryTriggerNames {
    const char* type;
    std::array<const char*, k_story_refs> refs{}; // object fields, in declaration order
    std::int8_t wait_time_at = -1;                // where waitTime stands among them; below 0: no waitTime
    StoryCondition when = StoryCondition::Never;
    const char* tag = nullptr; // the collider's tag the condition wants; null: any collider
    StoryStepList at_start{};  // before the first frame
    StoryStepList on_condition{};
    StoryStepList after_wait{}; // in WaitForSec, waitTime seconds after it started
};

// Every step names a field the member has, and a member waits exactly when it has a waitTime.
constexpr bool well_formed(const StoryTriggerNames& n) {
    bool waits = false;
    for (const StoryStepList* list : {&n.at_start, &n.on_condition, &n.after_wait}) {
        for (const StoryStep& s : *list) {
            if (s.act == StoryAct::StartWait) waits = true;
            const bool names_field = s.act == StoryAct::Show || s.act == StoryAct::Hide || s.act == StoryAct::Destroy;
            if (!names_field) continue;
            if (s.ref < 0 || static_cast<std::size_t>(s.ref) >= k_story_refs) return false;
            if (n.refs[static_cast<unsigned char>(s.ref)] == nullptr) return false;
        }
    }
    return waits == (n.wait_time_at >= 0);
}

// A trigger volume that switches designer-chosen objects when its condition holds, and for the timed members
// switches again after waitTime seconds. Nothing is latched: the condition fires the list every time it holds,
// and a Stay+Use member starts one more wait every step "Use" is held. An unset reference ends the list at
// the step that uses it, so the steps after it (the start of the wait among them) do not happen.
template <const StoryTriggerNames& N> class StoryTriggerOf final : public Component {
public:
    static_assert(well_formed(N), "a step names a field the member lacks, or its wait and waitTime disagree");
    static constexpr const StoryTriggerNames& names = N;

    // The object fields, named by the member's table.
    SceneObject *ref0 = nullptr, *ref1 = nullptr, *ref2 = nullptr, *ref3 = nullptr, *ref4 = nullptr, *ref5 = nullptr,
                *ref6 = nullptr;
    std::int32_t waitTime = 0; // s

    static void describe(ClassInfo<StoryTriggerOf>& c) {
        for (std::size_t i = 0; i <= k_story_refs; ++i) {
            if (static_cast<std::size_t>(N.wait_time_at) == i) c.field("waitTime", &StoryTriggerOf::waitTime);
            if (i < k_story_refs && N.refs[i] != nullptr) c.field(N.refs[i], k_ref_fields[i]);
        }
    }

protected:
    void on_start() override { run(N.at_start); }
    void on_trigger_enter(Component& other) override {
        if constexpr (N.when == StoryCondition::Enter) {
            if (accepts(other)) run(N.on_condition);
        }
    }
    void on_trigger_stay(Component& other) override {
        if constexpr (N.when == StoryCondition::StayWithUse) {
            if (button_held(world(), "Use") && accepts(other)) run(N.on_condition);
        }
    }

private:
    static constexpr std::array<SceneObject * StoryTriggerOf::*, k_story_refs> k_ref_fields{
        &StoryTriggerOf::ref0, &StoryTriggerOf::ref1, &StoryTriggerOf::ref2, &StoryTriggerOf::ref3,
        &StoryTriggerOf::ref4, &StoryTriggerOf::ref5, &StoryTriggerOf::ref6};

    static bool accepts(const Component& other) {
        if constexpr (N.tag == nullptr) return true;
        else return other.owner().compare_tag(N.tag);
    }

    void run(const StoryStepList& steps) {
        for (const StoryStep& s : steps) {
            switch (s.act) {
            case StoryAct::End: return;
            case StoryAct::Show: need(ref(s.ref)).set_active(true); break;
            case StoryAct::Hide: need(ref(s.ref)).set_active(false); break;
            case StoryAct::Destroy: world().destroy(&need(ref(s.ref))); break;
            case StoryAct::DestroySelf: world().destroy(&owner()); break;
            case StoryAct::StartWait: start_routine("WaitForSec", WaitForSec()); break;
            }
        }
    }
    // The field itself, so that an unset one is reported by its name.
    SceneObject*& ref(std::int8_t i) { return this->*k_ref_fields[static_cast<unsigned char>(i)]; }

    Routine WaitForSec() {
        co_await wait(static_cast<float>(waitTime));
        run(N.after_wait);
    }
};

// A timed text member with one text, hidden before the first frame and shown on the condition until its wait ends.
constexpr StoryTriggerNames timed_text(const char* type, StoryCondition when, const char* tag,
                                       StoryStepList after_wait) {
    return {.type = type,
            .refs = {"textObject"},
            .wait_time_at = 1,
            .when = when,
            .tag = tag,
            .at_start = {hide(0)},
            .on_condition = {show(0), start_wait()},
            .after_wait = after_wait};
}

// The timed text triggers: a text shown on the condition and hidden (or removed) after the wait.
inline constexpr StoryTriggerNames k_end_objective_trigger{
    .type = "EndObjectiveTrigger",
    .refs = {"textObject", "textObject1", "DoorLocked", "DoorUnlocked", "SwitchOff", "SwitchOn", "SoundObj"},
    .wait_time_at = 2,
    .when = StoryCondition::StayWithUse,
    .tag = "Player",
    .at_start = {hide(0)},
    .on_condition = {show(0), hide(1), show(6), start_wait()},
    .after_wait = {hide(0), hide(2), show(3), hide(4), show(5), destroy_self()}};
inline constexpr StoryTriggerNames k_text_trigger_new1 =
    timed_text("TextTriggerNew1", StoryCondition::Enter, "Player", {destroy(0), destroy_self()});
// Stays, and shows its text again on every later entry.
inline constexpr StoryTriggerNames k_text_trigger_new1a =
    timed_text("TextTriggerNew1A", StoryCondition::Enter, "Player", {hide(0)});
inline constexpr StoryTriggerNames k_text_trigger_new2 =
    timed_text("TextTriggerNew2", StoryCondition::StayWithUse, "Player", {hide(0)});
// The text keeps the state the scene gives it until the trigger fires.
inline constexpr StoryTriggerNames k_text_trigger_new3{.type = "TextTriggerNew3",
                                                       .refs = {"textObject"},
                                                       .wait_time_at = 1,
                                                       .when = StoryCondition::StayWithUse,
                                                       .tag = "Player",
                                                       .on_condition = {show(0), start_wait()},
                                                       .after_wait = {hide(0), destroy(0), destroy_self()}};
inline constexpr StoryTriggerNames k_text_trigger_new3a =
    timed_text("TextTriggerNew3a", StoryCondition::Enter, nullptr, {destroy(0), destroy_self()});
inline constexpr StoryTriggerNames k_new_trigger_photo{
    .type = "NewTriggerPhoto",
    .refs = {"ObjTrigger1", "ObjTrigger2", "ObjTrigger3", "ObjTrigger4"},
    .wait_time_at = 4,
    .when = StoryCondition::StayWithUse,
    .tag = "Player",
    .on_condition = {hide(0), show(1), show(2), show(3), start_wait()},
    .after_wait = {destroy_self()}};
inline constexpr StoryTriggerNames k_new_trigger_photo_end{.type = "NewTriggerPhotoEnd",
                                                           .refs = {"PhotoTrigger", "EndTrigger", "TextObj"},
                                                           .wait_time_at = 3,
                                                           .when = StoryCondition::StayWithUse,
                                                           .tag = "Player",
                                                           .on_condition = {hide(0), show(1), show(2), start_wait()},
                                                           .after_wait = {hide(2), destroy_self()}};
// No wait: the text stays once shown.
inline constexpr StoryTriggerNames k_no_time_text_trigger{.type = "NoTimeTextTrigger",
                                                          .refs = {"textObject"},
                                                          .when = StoryCondition::Enter,
                                                          .tag = "Player",
                                                          .at_start = {hide(0)},
                                                          .on_condition = {show(0)}};

// The switch triggers: nothing waits, and most stay to switch again.
inline constexpr StoryTriggerNames k_call_to_end_trigger{.type = "CallToEndTrigger",
                                                         .refs = {"ObjTrigger"},
                                                         .when = StoryCondition::StayWithUse,
                                                         .tag = "Player",
                                                         .on_condition = {show(0)}};
inline constexpr StoryTriggerNames k_new_trigger{.type = "NewTrigger",
                                                 .refs = {"ObjTrigger", "ObjTrigger2"},
                                                 .when = StoryCondition::Enter,
                                                 .tag = "Player",
                                                 .on_condition = {show(0), hide(1), destroy_self()}};
inline constexpr StoryTriggerNames k_new_trigger2{.type = "NewTrigger2",
                                                  .refs = {"ObjTrigger"},
                                                  .when = StoryCondition::StayWithUse,
                                                  .tag = "Player",
                                                  .on_condition = {hide(0)}};
inline constexpr StoryTriggerNames k_new_trigger2a{.type = "NewTrigger2a",
                                                   .refs = {"ObjTrigger", "ObjTrigger2"},
                                                   .when = StoryCondition::StayWithUse,
                                                   .on_condition = {show(0), hide(1)}};
inline constexpr StoryTriggerNames k_new_trigger3{.type = "NewTrigger3",
                                                  .refs = {"ObjTrigger", "ObjTrigger2", "ObjTrigger3"},
                                                  .when = StoryCondition::Enter,
                                                  .on_condition = {show(0), show(1), show(2)}};
inline constexpr StoryTriggerNames k_new2_trigger_soldier{.type = "New2TriggerSoldier",
                                                          .refs = {"ObjTrigger", "ObjTrigger2", "ObjTrigger3"},
                                                          .when = StoryCondition::Enter,
                                                          .on_condition = {hide(0), show(1), show(2), destroy_self()}};
inline constexpr StoryTriggerNames k_new_trigger_colonel{.type = "NewTriggerColonel",
                                                         .refs = {"OTT", "OTF"},
                                                         .when = StoryCondition::Enter,
                                                         .tag = "GoodGuy",
                                                         .on_condition = {show(0), hide(1)}};
inline constexpr StoryTriggerNames k_new_trigger_exp{
    .type = "NewTriggerExp",
    .refs = {"ObjTrigger", "ObjTrigger1", "ObjTrigger2", "ObjTrigger3", "ObjTrigger4"},
    .when = StoryCondition::StayWithUse,
    .on_condition = {hide(0), show(1), show(2), show(3), show(4)}};
inline constexpr StoryTriggerNames k_new_trigger_final{.type = "NewTriggerFinal",
                                                       .refs = {"ObjTrigger", "ObjTrigger1", "ObjTrigger2"},
                                                       .when = StoryCondition::StayWithUse,
                                                       .on_condition = {hide(0), show(1), show(2)}};
inline constexpr StoryTriggerNames k_new_trigger_key1{.type = "NewTriggerKey1",
                                                      .refs = {"ObjTrigger", "ObjTrigger1"},
                                                      .when = StoryCondition::StayWithUse,
                                                      .on_condition = {show(0), show(1)}};
inline constexpr StoryTriggerNames k_new_trigger_soldier{.type = "NewTriggerSoldier",
                                                         .refs = {"ObjTrigger", "ObjTrigger2"},
                                                         .when = StoryCondition::StayWithUse,
                                                         .on_condition = {hide(0), show(1)}};
// Carried for the content: it has no fields and does nothing.
inline constexpr StoryTriggerNames k_new_mf_text_trigger{.type = "NewMFTextTrigger"};

} // namespace fieldops
