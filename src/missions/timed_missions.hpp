#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/ui/label.hpp"
#include "missions/timed_countdown.hpp"

#include <cstdint>

namespace fieldops {

// Counts down from its first activation and switches the level to its end state at zero.
class TimeBasedMission final : public Component {
public:
    std::int32_t timeLeft = 120; // s
    Label* countdownText = nullptr;
    SceneObject* ObjTriggerTrue = nullptr;
    SceneObject* ObjTriggerFalse = nullptr;
    SceneObject* MissionBeginText = nullptr;
    SceneObject* MissionEndText = nullptr;
    SceneObject* TextObj = nullptr;

    static void describe(ClassInfo<TimeBasedMission>& c);

protected:
    void on_create() override;
    void update() override;
};

// Counts down only while the player stands in its volume; time outside does not count.
class DefendTruckTimer final : public Component {
public:
    std::int32_t timeLeft = 120; // s still to be spent inside
    Label* countdownText = nullptr;
    SceneObject* ObjTriggerTrue = nullptr;
    SceneObject* ObjTriggerFalse = nullptr;
    SceneObject* TextMissionEnd = nullptr;
    SceneObject* TextObj = nullptr;

    static void describe(ClassInfo<DefendTruckTimer>& c);

protected:
    void update() override;
    void on_trigger_enter(Component& other) override;
    void on_trigger_exit(Component& other) override;
};

// Shows how long the player has survived. Nothing here ends the objective.
class SurviveMission final : public Component {
public:
    float timePassed = 0.0f; // s
    Label* countdownText = nullptr;
    SceneObject* ObjTrigger = nullptr; // for the level's own use; never switched here
    SceneObject* TextObj = nullptr;

    static void describe(ClassInfo<SurviveMission>& c);

protected:
    void on_create() override;
    void update() override;
};

} // namespace fieldops
