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

constexpr MissionSwitch switch_on(std::int8_t slot) { return {.slot = slot, .on = true}; }
constexpr MissionSwitch switch_off(std::int8_t slot) { return {.slot = slot, .on = false}; }

// The class-wide counter a member shows, and the operation the levels bind to change it.
struct MissionCounter {
    const char* name;   // class-wide value
    std::int32_t start; // its value after each instance's first-frame step
    const char* op;
    std::int32_t step; // what one call adds
};
constexpr MissionCounter counting_up(const char* name, const char* op) {
    return {.name = name, .start = 0, .op = op, .step = 1};
}

// A completion routine: started on every frame with no tagged object left, it switches after its wait.
struct MissionRoutine {
    const char* name = nullptr; // null: the member has none
    float wait = 0.0f;          // s of game time
    MissionSwitchList switches{};
    bool destroys_self = false; // ends by removing the mission's object, its label and its routines
};

// What tells the members of the counted-mission family apart.
struct CountedMissionNames {
    const char* type;
    const char* tag; // the objective is open while an active object carries it
    MissionCounter counter;
    std::array<const char*, k_mission_switches> switches{}; // switch-object fields in declaration order
    MissionSwitchList at_once{};                            // every frame with no tagged object left
    MissionRoutine routine{};                               // started after at_once on those frames
};

// A heads-up counter that also watches its objective. Each frame it shows the class-wide counter, counts the
// active objects carrying its tag, and with none left applies its completion step. Nothing remembers that it
// completed: the step runs again on every such frame, so a switch object that turns itself off is turned on
// again next frame, and a routine member starts one more routine instance per frame.
template <const CountedMissionNames& N> class CountedMissionOf final : public Component {
public:
    static constexpr const CountedMissionNames& names = N;
    static inline std::int32_t counter = N.counter.start;

    SceneObject* switch0 = nullptr;
    SceneObject* switch1 = nullptr;
    SceneObject* switch2 = nullptr;
    SceneObject* switch3 = nullptr;
    SceneObject* switch4 = nullptr;
    SceneObject* switch5 = nullptr;

    // No bounds: the counter wraps as a plain 32-bit integer would.
    void count() {
        counter =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(N.counter.step));
    }
    // Active objects carrying the tag at the last frame's check.
    std::int32_t open_objects() const { return open_; }

    static void describe(ClassInfo<CountedMissionOf>& c) {
        for (std::size_t i = 0; i < k_mission_switches; ++i)
            if (N.switches[i] != nullptr) c.field(N.switches[i], switch_field(i));
        c.class_value(N.counter.name, &counter).op(N.counter.op, &CountedMissionOf::count);
    }

protected:
    void on_start() override {
        text_ = owner().template get_component<Label>();
        counter = N.counter.start;
    }
    void update() override {
        set_text(text_, format_int(counter));
        open_ = static_cast<std::int32_t>(world().count_with_tag(N.tag));
        if (open_ != 0) return;
        apply(N.at_once);
        if constexpr (N.routine.name != nullptr) start_routine(N.routine.name, complete_later());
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
        co_await wait(N.routine.wait);
        apply(N.routine.switches);
        if constexpr (N.routine.destroys_self) world().destroy(&owner());
    }

    std::int32_t open_ = 0;
    Label* text_ = nullptr;
};

// Members that switch at once.
inline constexpr CountedMissionNames k_ammo_mission{.type = "AmmoMission",
                                                    .tag = "Ammo",
                                                    .counter = counting_up("ammoCount", "SaveCivilian"),
                                                    .switches = {"ObjTrigger"},
                                                    .at_once = {switch_on(0)}};
inline constexpr CountedMissionNames k_briefcase_mission{.type = "BriefcaseMission",
                                                         .tag = "Briefcase",
                                                         .counter = counting_up("briefcaseCount", "SaveCivilian"),
                                                         .switches = {"ObjTrigger"},
                                                         .at_once = {switch_on(0)}};
inline constexpr CountedMissionNames k_civilian_save_mission{.type = "CivilianSaveMission",
                                                             .tag = "Objective",
                                                             .counter = counting_up("saveCount", "SaveCivilian"),
                                                             .switches = {"ObjTrigger"},
                                                             .at_once = {switch_on(0)}};
inline constexpr CountedMissionNames k_food_mission{.type = "FoodMission",
                                                    .tag = "Food",
                                                    .counter = counting_up("foodCount", "SaveCivilian"),
                                                    .switches = {"ObjTrigger"},
                                                    .at_once = {switch_on(0)}};
inline constexpr CountedMissionNames k_gas_mission{.type = "GasMission",
                                                   .tag = "Gasoline",
                                                   .counter = counting_up("gasCount", "SaveCivilian"),
                                                   .switches = {"ObjTrigger"},
                                                   .at_once = {switch_on(0)}};
inline constexpr CountedMissionNames k_defuse_bomb_mission{.type = "DefuseBombMission",
                                                           .tag = "Bomb",
                                                           .counter = counting_up("bombCount", "SaveCivilian"),
                                                           .switches = {"ObjTrigger"},
                                                           .at_once = {switch_on(0)}};
inline constexpr CountedMissionNames k_defuse_bomb_mission2{.type = "DefuseBombMission2",
                                                            .tag = "Bomb",
                                                            .counter = counting_up("bombCount", "SaveCivilian"),
                                                            .switches = {"ObjTrigger", "ObjTrigger1", "ObjTrigger2"},
                                                            .at_once = {switch_on(0), switch_on(1), switch_off(2)}};
inline constexpr CountedMissionNames k_page_mission{
    .type = "PageMission",
    .tag = "Page",
    .counter = counting_up("pageCount", "PagePickup"),
    .switches = {"ObjTrigger", "ObjTrigger1", "ObjTrigger2", "ObjTrigger3", "ObjTrigger4"},
    .at_once = {switch_on(0), switch_on(1), switch_off(2), switch_off(3), switch_on(4)}};
inline constexpr CountedMissionNames k_boss_kill_mission{.type = "BossKillMission",
                                                         .tag = "BossZombie",
                                                         .counter = counting_up("killCount", "CountingKills"),
                                                         .switches = {"ObjTrigger"},
                                                         .at_once = {switch_on(0)}};
// Counts down from the level's 18 enemies.
inline constexpr CountedMissionNames k_enemy_kill_mission{
    .type = "EnemyKillMission",
    .tag = "Enemy",
    .counter = {.name = "killCount", .start = 18, .op = "CountingKills", .step = -1},
    .switches = {"ObjTriggerFalse", "ObjTriggerTrue"},
    .at_once = {switch_on(1), switch_off(0)}};
inline constexpr CountedMissionNames k_heart_kill_mission{
    .type = "HeartKillMission",
    .tag = "Objective",
    .counter = counting_up("killCount", "CountingKills"),
    .switches = {"ObjTrigger", "ObjTrigger1", "ObjTrigger2", "ObjTrigger3"},
    .at_once = {switch_on(0), switch_on(1), switch_off(2), switch_off(3)}};
// Counts and shows, and never completes anything.
inline constexpr CountedMissionNames k_enemy_false_kill_mission{
    .type = "EnemyFalseKillMission", .tag = "Flesh", .counter = counting_up("killCount", "CountingKills")};

// Members that complete through a routine.
inline constexpr CountedMissionNames k_bomb_mission{
    .type = "BombMission",
    .tag = "Objective",
    .counter = counting_up("bombCount", "GetThoseBombs"),
    .switches = {"Obj1"},
    .routine = {.name = "BombsCollected", .wait = 1.0f, .switches = {switch_on(0)}, .destroys_self = true}};
inline constexpr CountedMissionNames k_fuse_mission{
    .type = "FuseMission",
    .tag = "Fuse",
    .counter = counting_up("fuseCount", "GetThoseFuses"),
    .switches = {"textObj", "Obj1", "Obj2"},
    .at_once = {switch_on(0)},
    .routine = {.name = "FusesCollected",
                .wait = 3.0f,
                .switches = {switch_off(0), switch_off(1), switch_on(2)},
                .destroys_self = true}};
// The objective panels: the F objects while open, the T objects once done.
inline constexpr CountedMissionNames k_mission_canvas{
    .type = "MissionCanvas",
    .tag = "Objective",
    .counter = counting_up("objCount", "GetObjItems"),
    .switches = {"F1", "F2", "F3", "T1", "T2", "T3"},
    .routine = {.name = "ObjCompleted",
                .wait = 1.5f,
                .switches = {switch_off(0), switch_off(1), switch_off(2), switch_on(3), switch_on(4), switch_on(5)}}};
inline constexpr CountedMissionNames k_mission_generator_canvas{
    .type = "MissionGeneratorCanvas",
    .tag = "Objective",
    .counter = counting_up("objCount", "GetObjItems"),
    .switches = {"F1", "F2", "T1", "T2"},
    .routine = {
        .name = "ObjCompleted", .wait = 0.5f, .switches = {switch_off(0), switch_off(1), switch_on(2), switch_on(3)}}};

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
