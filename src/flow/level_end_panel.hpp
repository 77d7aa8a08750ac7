#pragma once

#include "flow/flow_switches.hpp"
#include "flow/release_track.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

#include <string>

namespace fieldops {

struct LevelEndNames {
    const char* type;
    Track track;
    const char* released_level; // field
    const char* next_level;     // field
    const char* copy;           // class-wide copy of the track
    const char* release_op;     // NextMission
    const char* start_op;       // StartNewLevel
    const char* menu_op;        // the twins' second main-menu button; null for none
    // The first member silences the game through the listener volume, restores time and volume before the
    // next level and can restart; the twins silence only their LevelSound object.
    bool silences_listener;
};

// A level-complete panel of one track. While its object is active it freezes and silences the game and
// releases its level every frame; its buttons go on, restart or leave. The freeze is applied again each
// frame, so a resume from elsewhere lasts one frame at most.
template <const LevelEndNames& N> class LevelEndNextMMOf final : public Component {
public:
    static constexpr const LevelEndNames& names = N;
    static inline int releasedLevelStatic = N.track.initial;

    bool isPaused = false;
    SceneObject* LevelSound = nullptr; // the twins only
    int releasedLevel = 0;
    std::string nextLevel;

    void NextMission() { release_level(*this, N.track, releasedLevelStatic, releasedLevel); }
    void StartNewLevel() {
        if constexpr (N.silences_listener) {
            world().set_time_scale(1.0f);
            set_listener_volume(world(), 1.0f);
        }
        world().load_scene(nextLevel);
    }
    void RestartLevel() { reload_active_scene(world()); }
    void mainMenu() { world().load_scene(k_main_menu_scene); }

    static void describe(ClassInfo<LevelEndNextMMOf>& c) {
        c.field("isPaused", &LevelEndNextMMOf::isPaused);
        if constexpr (!N.silences_listener) c.field("LevelSound", &LevelEndNextMMOf::LevelSound);
        c.class_value(N.copy, &releasedLevelStatic)
            .field(N.released_level, &LevelEndNextMMOf::releasedLevel)
            .field(N.next_level, &LevelEndNextMMOf::nextLevel, {.names = FieldCheck::Names::Scene})
            .op(N.release_op, &LevelEndNextMMOf::NextMission)
            .op(N.start_op, &LevelEndNextMMOf::StartNewLevel)
            .op("mainMenu", &LevelEndNextMMOf::mainMenu);
        if constexpr (N.silences_listener) c.op("RestartLevel", &LevelEndNextMMOf::RestartLevel);
        if constexpr (N.menu_op != nullptr) c.op(N.menu_op, &LevelEndNextMMOf::mainMenu);
    }

protected:
    void on_create() override { refresh_copy(*this, N.track, releasedLevelStatic); }
    void update() override {
        isPaused = true;
        world().set_time_scale(0.0f);
        if constexpr (N.silences_listener) {
            set_listener_volume(world(), 0.0f);
        } else {
            need(LevelSound).set_active(false);
        }
        NextMission();
    }
};

inline constexpr LevelEndNames k_level_end{.type = "LevelEndNextMM",
                                           .track = tracks::level,
                                           .released_level = "releasedLevel",
                                           .next_level = "nextLevel",
                                           .copy = "releasedLevelStatic",
                                           .release_op = "NextMission",
                                           .start_op = "StartNewLevel",
                                           .menu_op = nullptr,
                                           .silences_listener = true};
inline constexpr LevelEndNames k_level_end1{.type = "LevelEndNextMM1",
                                            .track = tracks::level_new,
                                            .released_level = "releasedLevel1",
                                            .next_level = "nextLevel1",
                                            .copy = "releasedLevelStatic1",
                                            .release_op = "NextMission1",
                                            .start_op = "StartNewLevel1",
                                            .menu_op = "ButtonMenu1",
                                            .silences_listener = false};
inline constexpr LevelEndNames k_level_end2{.type = "LevelEndNextMM2",
                                            .track = tracks::level_new2,
                                            .released_level = "releasedLevel2",
                                            .next_level = "nextLevel2",
                                            .copy = "releasedLevelStatic2",
                                            .release_op = "NextMission2",
                                            .start_op = "StartNewLevel2",
                                            .menu_op = "ButtonMenu2",
                                            .silences_listener = false};

using LevelEndNextMM = LevelEndNextMMOf<k_level_end>;
using LevelEndNextMM1 = LevelEndNextMMOf<k_level_end1>;
using LevelEndNextMM2 = LevelEndNextMMOf<k_level_end2>;

} // namespace fieldops
