#pragma once

#include "flow/flow_switches.hpp"
#include "flow/release_track.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/world.hpp"

#include <string>

namespace fieldops {

// What tells the members of the next-level button family apart: their registered names and their track.
struct ButtonSettingsNames {
    const char* type;
    Track track;
    const char* released_level; // field: the level number the button releases
    const char* next_level;     // field: the scene it loads
    const char* copy;           // class-wide copy of the track
    const char* next_op;
    const char* menu_op;
};

// A level-complete panel's next-level button: loads the next level, then releases its level on the track by
// the max-only rule. Each member keeps its own class-wide copy, refreshed from the store on creation.
template <const ButtonSettingsNames& N> class ButtonSettingsOf final : public Component {
public:
    static constexpr const ButtonSettingsNames& names = N;
    static inline int releasedLevelStatic = N.track.initial;

    int releasedLevel = 0;
    std::string nextLevel;

    void ButtonNextLevel() {
        world().load_scene(nextLevel);
        release_level(*this, N.track, releasedLevelStatic, releasedLevel);
    }
    void ButtonMenu() { world().load_scene(k_main_menu_scene); }

    static void describe(ClassInfo<ButtonSettingsOf>& c) {
        c.class_value(N.copy, &releasedLevelStatic)
            .field(N.released_level, &ButtonSettingsOf::releasedLevel)
            .field(N.next_level, &ButtonSettingsOf::nextLevel, {.names = FieldCheck::Names::Scene})
            .op(N.next_op, &ButtonSettingsOf::ButtonNextLevel)
            .op(N.menu_op, &ButtonSettingsOf::ButtonMenu);
    }

protected:
    void on_create() override { refresh_copy(*this, N.track, releasedLevelStatic); }
};

inline constexpr ButtonSettingsNames k_button_settings{.type = "ButtonSettings",
                                                       .track = tracks::level,
                                                       .released_level = "releasedLevel",
                                                       .next_level = "nextLevel",
                                                       .copy = "releasedLevelStatic",
                                                       .next_op = "ButtonNextLevel",
                                                       .menu_op = "ButtonMenu"};
inline constexpr ButtonSettingsNames k_button_settings1{.type = "ButtonSettings1",
                                                        .track = tracks::level_new,
                                                        .released_level = "releasedLevel1",
                                                        .next_level = "nextLevel1",
                                                        .copy = "releasedLevelStatic1",
                                                        .next_op = "ButtonNextLevel1",
                                                        .menu_op = "ButtonMenu1"};
inline constexpr ButtonSettingsNames k_button_settings2{.type = "ButtonSettings2",
                                                        .track = tracks::level_new2,
                                                        .released_level = "releasedLevel2",
                                                        .next_level = "nextLevel2",
                                                        .copy = "releasedLevelStatic2",
                                                        .next_op = "ButtonNextLevel2",
                                                        .menu_op = "ButtonMenu2"};

using ButtonSettings = ButtonSettingsOf<k_button_settings>;
using ButtonSettings1 = ButtonSettingsOf<k_button_settings1>;
using ButtonSettings2 = ButtonSettingsOf<k_button_settings2>;

} // namespace fieldops
