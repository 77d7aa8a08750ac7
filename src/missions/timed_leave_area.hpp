#pragma once

#include "host/core/component.hpp"
#include "host/core/format.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/ui/label.hpp"
#include "missions/timed_countdown.hpp"

#include <cstdint>
#include <string>

namespace fieldops {

struct LeaveAreaNames {
    const char* type;
    const char* warning;     // shown before the seconds left
    const char* consequence; // field: the object activated at time out
};

// An area the player must not leave: leaving shows a warning and counts down, coming back cancels and
// rearms the count, and running out activates the consequence (which coming back does not undo).
template <const LeaveAreaNames& N> class LeaveAreaMissionOf final : public Component {
public:
    static constexpr const LeaveAreaNames& names = N;
    static constexpr std::int32_t k_rearmed = 6; // s: every return starts the next departure from here

    std::int32_t timeLeft = k_rearmed; // s
    Label* countdownText = nullptr;
    SceneObject* ObjTrigger = nullptr;
    SceneObject* TextObj = nullptr;

    static void describe(ClassInfo<LeaveAreaMissionOf>& c) {
        c.field("timeLeft", &LeaveAreaMissionOf::timeLeft)
            .field("countdownText", &LeaveAreaMissionOf::countdownText)
            .field(N.consequence, &LeaveAreaMissionOf::ObjTrigger)
            .field("TextObj", &LeaveAreaMissionOf::TextObj);
    }

protected:
    void update() override {
        set_text(countdownText, N.warning + format_int(timeLeft));
        if (timeLeft > 0) return;
        stop_routines(k_lose_time);
        activate(ObjTrigger);
    }
    void on_trigger_exit(Component& other) override {
        if (!other.owner().compare_tag("Player")) return;
        activate(TextObj);
        start_routine(k_lose_time, lose_time(timeLeft));
    }
    void on_trigger_enter(Component& other) override {
        if (!other.owner().compare_tag("Player")) return;
        deactivate(TextObj);
        stop_all_routines();
        // Rewritten with the warning in this frame's own step.
        set_text(countdownText, format_int(k_rearmed));
        timeLeft = k_rearmed;
    }
};

inline constexpr LeaveAreaNames k_defend_ammo{
    .type = "DefendAmmoMission", .warning = "Get back to the Ammo Supply = ", .consequence = "ObjTrigger"};
inline constexpr LeaveAreaNames k_defend_civilians{
    .type = "DefendCiviliansMission", .warning = "Get back to the Civilians = ", .consequence = "ObjTrigger"};
inline constexpr LeaveAreaNames k_defend_food{
    .type = "DefendFoodMission", .warning = "Get back to the Food Supply = ", .consequence = "ObjTrigger"};
inline constexpr LeaveAreaNames k_defend_truck{
    .type = "DefendTruckMission", .warning = "Get back to the Area = ", .consequence = "ObjTriggerTrue"};

using DefendAmmoMission = LeaveAreaMissionOf<k_defend_ammo>;
using DefendCiviliansMission = LeaveAreaMissionOf<k_defend_civilians>;
using DefendFoodMission = LeaveAreaMissionOf<k_defend_food>;
using DefendTruckMission = LeaveAreaMissionOf<k_defend_truck>;

} // namespace fieldops
