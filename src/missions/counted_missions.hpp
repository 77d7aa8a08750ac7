#pragma once

#include "host/core/component.hpp"
#include "host/core/format.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/ui/label.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace fieldops {

// A mission has at most this many switch objects.
inline constexpr std::size_t k_mission_switches = 6;

// Switches one of the mission's switch objects on or off; a slot below 0 ends a list.
struct MissionSwitch {
    std::int8_t slot = -1; // index into CountedMissionNames::switches
    bool on = false;
};
using MissionSwitchList = std::array<MissionSwitch, k_mission_switches>;

constexpr MissionSwitch switch_on(std::int8_t slot) { return {slot, true}; }
constexpr MissionSwitch switch_off(std::int8_t slot) { return {slot, false}; }

// What tells the members of the counted-mission family apart.
struct CountedMissionNames {
    const char* type;
    const char* tag;                                      // the objective is open while an active object carries it
    const char* counter;                                  // class-wide value shown in the label
    std::int32_t start;                                   // the counter's value after each instance's first-frame step
    const char* count_op;                                 // the counting operation the levels bind
    std::int32_t count_step;                              // what one call adds
    std::array<const char*, k_mission_switches> switches; // switch-object fields in declaration order
    MissionSwitchList at_once;                            // every frame with no tagged object left
    const char* routine; // completion routine started after at_once on those frames; null for none
    float routine_wait;  // s of game time
    MissionSwitchList after_wait;
    bool routine_destroys_self; // the routine ends by removing the mission's object, label and routines
};

// A heads-up counter that also watches its objective. Each frame it shows the class-wide counter, counts the
// active objects carrying its tag, and with none left applies its completion step. Nothing remembers that it
// completed: the step runs again on every such frame, so a switch object that turns itself off is turned on
// again next frame, and a routine member starts one more routine instance per frame.
template <const CountedMissionNames& N> class CountedMissionOf final : public Component {
public:
    static constexpr const CountedMissionNames& names = N;
    static inline std::int32_t counter = N.start;

    SceneObject* switch0 = nullptr;
    SceneObject* switch1 = nullptr;
    SceneObject* switch2 = nullptr;
    SceneObject* switch3 = nullptr;
    SceneObject* switch4 = nullptr;
    SceneObject* switch5 = nullptr;

    // No bounds: the counter wraps as a plain 32-bit integer would.
    void count() {
        counter =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(N.count_step));
    }
    // Active objects carrying the tag at the last frame's check.
    std::int32_t open_objects() const { return open_; }

    static void describe(ClassInfo<CountedMissionOf>& c) {
        for (std::size_t i = 0; i < k_mission_switches; ++i)
            if (N.switches[i] != nullptr) c.field(N.switches[i], switch_field(i));
        c.class_value(N.counter, &counter).op(N.count_op, &CountedMissionOf::count);
    }

protected:
    void on_start() override {
        text_ = owner().get_component<Label>();
        counter = N.start;
    }
    void update() override {
        set_text(text_, format_int(counter));
        open_ = static_cast<std::int32_t>(world().count_with_tag(N.tag));
        if (open_ != 0) return;
        apply(N.at_once);
        if constexpr (N.routine != nullptr) start_routine(N.routine, complete_later());
    }

private:
    static constexpr SceneObject* CountedMissionOf::*switch_field(std::size_t i) {
        constexpr std::array<SceneObject * CountedMissionOf::*, k_mission_switches> fields{
            &CountedMissionOf::switch0, &CountedMissionOf::switch1, &CountedMissionOf::switch2,
            &CountedMissionOf::switch3, &CountedMissionOf::switch4, &CountedMissionOf::switch5};
        return fields[i];
    }
    void apply(const MissionSwitchList& list) {
        for (const MissionSwitch& s : list) {
            if (s.slot < 0) return;
            set_active(this->*switch_field(static_cast<std::size_t>(s.slot)), s.on);
        }
    }
    Routine complete_later() {
        co_await wait(N.routine_wait);
        apply(N.after_wait);
        if constexpr (N.routine_destroys_self) world().destroy(&owner());
    }

    std::int32_t open_ = 0;
    Label* text_ = nullptr;
};

// Members that switch at once.
inline constexpr CountedMissionNames k_ammo_mission{
    "AmmoMission", "Ammo", "ammoCount", 0, "SaveCivilian", 1, {"ObjTrigger"}, {switch_on(0)}, nullptr, 0.0f, {}, false};
inline constexpr CountedMissionNames k_briefcase_mission{"BriefcaseMission",
                                                         "Briefcase",
                                                         "briefcaseCount",
                                                         0,
                                                         "SaveCivilian",
                                                         1,
                                                         {"ObjTrigger"},
                                                         {switch_on(0)},
                                                         nullptr,
                                                         0.0f,
                                                         {},
                                                         false};
inline constexpr CountedMissionNames k_civilian_save_mission{
    "CivilianSaveMission", "Objective", "saveCount", 0,  "SaveCivilian", 1, {"ObjTrigger"},
    {switch_on(0)},        nullptr,     0.0f,        {}, false};
inline constexpr CountedMissionNames k_food_mission{
    "FoodMission", "Food", "foodCount", 0, "SaveCivilian", 1, {"ObjTrigger"}, {switch_on(0)}, nullptr, 0.0f, {}, false};
inline constexpr CountedMissionNames k_gas_mission{
    "GasMission",   "Gasoline", "gasCount", 0,  "SaveCivilian", 1, {"ObjTrigger"},
    {switch_on(0)}, nullptr,    0.0f,       {}, false};
inline constexpr CountedMissionNames k_defuse_bomb_mission{
    "DefuseBombMission", "Bomb",  "bombCount", 0,  "SaveCivilian", 1, {"ObjTrigger"},
    {switch_on(0)},      nullptr, 0.0f,        {}, false};
inline constexpr CountedMissionNames k_defuse_bomb_mission2{"DefuseBombMission2",
                                                            "Bomb",
                                                            "bombCount",
                                                            0,
                                                            "SaveCivilian",
                                                            1,
                                                            {"ObjTrigger", "ObjTrigger1", "ObjTrigger2"},
                                                            {switch_on(0), switch_on(1), switch_off(2)},
                                                            nullptr,
                                                            0.0f,
                                                            {},
                                                            false};
inline constexpr CountedMissionNames k_page_mission{
    "PageMission",
    "Page",
    "pageCount",
    0,
    "PagePickup",
    1,
    {"ObjTrigger", "ObjTrigger1", "ObjTrigger2", "ObjTrigger3", "ObjTrigger4"},
    {switch_on(0), switch_on(1), switch_off(2), switch_off(3), switch_on(4)},
    nullptr,
    0.0f,
    {},
    false};
inline constexpr CountedMissionNames k_boss_kill_mission{
    "BossKillMission", "BossZombie", "killCount", 0,    "CountingKills", 1, {"ObjTrigger"}, {switch_on(0)},
    nullptr,           0.0f,         {},          false};
// Counts down from the level's 18 enemies.
inline constexpr CountedMissionNames k_enemy_kill_mission{"EnemyKillMission",
                                                          "Enemy",
                                                          "killCount",
                                                          18,
                                                          "CountingKills",
                                                          -1,
                                                          {"ObjTriggerFalse", "ObjTriggerTrue"},
                                                          {switch_on(1), switch_off(0)},
                                                          nullptr,
                                                          0.0f,
                                                          {},
                                                          false};
inline constexpr CountedMissionNames k_heart_kill_mission{"HeartKillMission",
                                                          "Objective",
                                                          "killCount",
                                                          0,
                                                          "CountingKills",
                                                          1,
                                                          {"ObjTrigger", "ObjTrigger1", "ObjTrigger2", "ObjTrigger3"},
                                                          {switch_on(0), switch_on(1), switch_off(2), switch_off(3)},
                                                          nullptr,
                                                          0.0f,
                                                          {},
                                                          false};
// Counts and shows, and never completes anything.
inline constexpr CountedMissionNames k_enemy_false_kill_mission{
    "EnemyFalseKillMission", "Flesh", "killCount", 0, "CountingKills", 1, {}, {}, nullptr, 0.0f, {}, false};

// Members that complete through a routine.
inline constexpr CountedMissionNames k_bomb_mission{"BombMission",    "Objective", "bombCount",    0,
                                                    "GetThoseBombs",  1,           {"Obj1"},       {},
                                                    "BombsCollected", 1.0f,        {switch_on(0)}, true};
inline constexpr CountedMissionNames k_fuse_mission{"FuseMission",
                                                    "Fuse",
                                                    "fuseCount",
                                                    0,
                                                    "GetThoseFuses",
                                                    1,
                                                    {"textObj", "Obj1", "Obj2"},
                                                    {switch_on(0)},
                                                    "FusesCollected",
                                                    3.0f,
                                                    {switch_off(0), switch_off(1), switch_on(2)},
                                                    true};
// The objective panels: F objects while open, T objects once done.
inline constexpr CountedMissionNames k_mission_canvas{
    "MissionCanvas",
    "Objective",
    "objCount",
    0,
    "GetObjItems",
    1,
    {"F1", "F2", "F3", "T1", "T2", "T3"},
    {},
    "ObjCompleted",
    1.5f,
    {switch_off(0), switch_off(1), switch_off(2), switch_on(3), switch_on(4), switch_on(5)},
    false};
inline constexpr CountedMissionNames k_mission_generator_canvas{
    "MissionGeneratorCanvas",
    "Objective",
    "objCount",
    0,
    "GetObjItems",
    1,
    {"F1", "F2", "T1", "T2"},
    {},
    "ObjCompleted",
    0.5f,
    {switch_off(0), switch_off(1), switch_on(2), switch_on(3)},
    false};

using AmmoMission = CountedMissionOf<k_ammo_mission>;
using BriefcaseMission = CountedMissionOf<k_briefcase_mission>;
using CivilianSaveMission = CountedMissionOf<k_civilian_save_mission>;
using FoodMission = CountedMissionOf<k_food_mission>;
using GasMission = CountedMissionOf<k_gas_mission>;
using DefuseBombMission = CountedMissionOf<k_defuse_bomb_mission>;
using DefuseBombMission2 = CountedMissionOf<k_defuse_bomb_mission2>;
using PageMission = CountedMissionOf<k_page_mission>;
using BossKillMission = CountedMissionOf<k_boss_kill_mission>;
using EnemyKillMission = CountedMissionOf<k_enemy_kill_mission>;
using HeartKillMission = CountedMissionOf<k_heart_kill_mission>;
using EnemyFalseKillMission = CountedMissionOf<k_enemy_false_kill_mission>;
using BombMission = CountedMissionOf<k_bomb_mission>;
using FuseMission = CountedMissionOf<k_fuse_mission>;
using MissionCanvas = CountedMissionOf<k_mission_canvas>;
using MissionGeneratorCanvas = CountedMissionOf<k_mission_generator_canvas>;

} // namespace fieldops
