/*
 * Runs the missions whose state is a clock shown on a label. The countdowns share lose_time, a
 * routine that lowers timeLeft through a reference once a second. Each frame update prints the
 * count and, at zero, stops the routine and switches the level's objects. SurviveMission counts up
 * instead and needs no routine: it adds the frame time in update.
 */
#include "missions/timed_missions.hpp"

#include "host/core/format.hpp"
#include "host/core/reflection.hpp"
#include "missions/missions_components.hpp"
#include "missions/timed_leave_area.hpp"

namespace fieldops {

// Waits before it subtracts, so a count of 120 lasts a full second before it becomes 119. The loop
// has no exit: the component must stop the routine at zero, or the count goes negative.
Routine lose_time(std::int32_t& seconds) {
    for (;;) {
        co_await wait(1.0f);
        --seconds;
    }
}

std::string time_left_text(std::int32_t seconds) { return "Time Left = " + format_int(seconds); }

void TimeBasedMission::describe(ClassInfo<TimeBasedMission>& c) {
    c.field("timeLeft", &TimeBasedMission::timeLeft)
        .field("countdownText", &TimeBasedMission::countdownText)
        .field("ObjTriggerTrue", &TimeBasedMission::ObjTriggerTrue)
        .field("ObjTriggerFalse", &TimeBasedMission::ObjTriggerFalse)
        .field("MissionBeginText", &TimeBasedMission::MissionBeginText)
        .field("MissionEndText", &TimeBasedMission::MissionEndText)
        .field("TextObj", &TimeBasedMission::TextObj);
}

void TimeBasedMission::on_create() {
    activate(TextObj);
    start_routine(k_lose_time, lose_time(timeLeft));
}

void TimeBasedMission::update() {
    // Written before the check, so the label also gets the final 0.
    set_text(countdownText, time_left_text(timeLeft));
    if (timeLeft > 0) return;
    // From here on runs again each frame once the count is out, so an object switched back
    // elsewhere returns to its end state at the next update. A scene that sets timeLeft to 0 ends
    // the mission on the first update.
    stop_all_routines();
    deactivate(TextObj);
    activate(ObjTriggerTrue);
    deactivate(MissionBeginText);
    activate(MissionEndText);
    deactivate(ObjTriggerFalse);
}

void DefendTruckTimer::describe(ClassInfo<DefendTruckTimer>& c) {
    c.field("timeLeft", &DefendTruckTimer::timeLeft)
        .field("countdownText", &DefendTruckTimer::countdownText)
        .field("ObjTriggerTrue", &DefendTruckTimer::ObjTriggerTrue)
        .field("ObjTriggerFalse", &DefendTruckTimer::ObjTriggerFalse)
        .field("TextMissionEnd", &DefendTruckTimer::TextMissionEnd)
        .field("TextObj", &DefendTruckTimer::TextObj);
}

void DefendTruckTimer::update() {
    set_text(countdownText, time_left_text(timeLeft));
    if (timeLeft > 0) return;
    stop_routines(k_lose_time); // so the count rests at 0
    activate(ObjTriggerTrue);
    activate(TextMissionEnd);
    deactivate(ObjTriggerFalse);
}

void DefendTruckTimer::on_trigger_enter(Component& other) {
    if (!other.owner().compare_tag("Player")) return;
    activate(TextObj);
    start_routine(k_lose_time, lose_time(timeLeft));
}

void DefendTruckTimer::on_trigger_exit(Component& other) {
    if (!other.owner().compare_tag("Player")) return;
    deactivate(TextObj);
    // timeLeft is kept, but the second in progress is lost: leaving after 2.6 s takes 120 to 118,
    // and the next entry waits a whole second before 117.
    stop_all_routines();
}

void SurviveMission::describe(ClassInfo<SurviveMission>& c) {
    c.field("timePassed", &SurviveMission::timePassed)
        .field("countdownText", &SurviveMission::countdownText)
        .field("ObjTrigger", &SurviveMission::ObjTrigger)
        .field("TextObj", &SurviveMission::TextObj);
}

void SurviveMission::on_create() { activate(TextObj); }

void SurviveMission::update() {
    // The label lags the count by one frame: the first frame shows 0.0.
    set_text(countdownText, "Survived = " + format_f1(timePassed));
    timePassed += frame_time();
}

void register_timed_missions(Registry& registry) {
    registry.add<TimeBasedMission>("TimeBasedMission");
    registry.add<DefendTruckTimer>("DefendTruckTimer");
    registry.add<DefendAmmoMission>(DefendAmmoMission::names.type);
    registry.add<DefendCiviliansMission>(DefendCiviliansMission::names.type);
    registry.add<DefendFoodMission>(DefendFoodMission::names.type);
    registry.add<DefendTruckMission>(DefendTruckMission::names.type);
    registry.add<SurviveMission>("SurviveMission");
}

} // namespace fieldops
