/*
 * Level-select buttons that load a scene by name, in two kinds: one that locks itself by progress
 * and one that stays open. The locking kind is a single template, given a table of names and the
 * settings class of its track, so three types share one body while content sees different field
 * and operation names for each. At start a button tests its level once and sets its interactable
 * state and lock picture together; a later press passes the scene name to LevelSelect.
 */
#pragma once

#include "flow/button_settings.hpp"
#include "flow/flow_switches.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/ui/picture.hpp"

#include <string>

namespace fieldops {

// What sets one track's button type apart for content: the names it registers under, plus one
// behaviour switch. The table is a template argument by reference, so each must be a constant with
// static storage, like the three below.
struct LevelManagerNames {
    const char* type;
    const char* level;        // field: this button's level number
    const char* image;        // field: the lock picture
    const char* level_string; // field: the last scene selected
    const char* select_op;
    bool wipes_on_p; // the P key in the first frame deletes every stored key
};

// A level-select button of one track. Before its first frame it compares its level number with the
// class-wide copy of its track's ButtonSettings class, once: locked below it (not interactable, lock shown),
// open otherwise.
template <const LevelManagerNames& N, class Settings> class LevelManagerUnlockedOf final : public Component {
public:
    static constexpr const LevelManagerNames& names = N;

    int Level = 0;
    Picture* Image = nullptr;
    std::string LevelString;

    // No lock test here: a locked button is simply not interactable.
    void LevelSelect(std::string level) {
        // The parameter is moved from here, so the load reads the member.
        LevelString = std::move(level);
        world().load_scene(LevelString);
    }

    static void describe(ClassInfo<LevelManagerUnlockedOf>& c) {
        // The C++ members are the same for each track; N supplies the names content knows them by,
        // so changing a string there changes the name content must use.
        c.field(N.level, &LevelManagerUnlockedOf::Level)
            .field(N.image, &LevelManagerUnlockedOf::Image)
            .field(N.level_string, &LevelManagerUnlockedOf::LevelString, {.names = FieldCheck::Names::Scene})
            .op(N.select_op, &LevelManagerUnlockedOf::LevelSelect, FieldCheck::Names::Scene);
    }

protected:
    void on_start() override {
        // A compile-time branch: only a track whose table sets the switch contains the key check
        // at all. The wipe reaches the stored keys, not the class-wide copy, so the test below
        // still goes by the old progress.
        if constexpr (N.wipes_on_p) {
            if (key_down(world(), Key::P)) delete_stored_keys(world());
        }
        // With 16 released, a button of level 16 opens and one of level 17 locks.
        if (Settings::releasedLevelStatic < Level) {
            Levellocked();
        } else {
            Levelunlocked();
        }
    }

private:
    void Levelunlocked() {
        set_button_interactable(owner(), true);
        need(Image).set_enabled(false);
    }
    void Levellocked() {
        set_button_interactable(owner(), false);
        need(Image).set_enabled(true);
    }
};

inline constexpr LevelManagerNames k_level_manager{.type = "LevelManagerUnlocked",
                                                   .level = "Level",
                                                   .image = "Image",
                                                   .level_string = "LevelString",
                                                   .select_op = "LevelSelect",
                                                   .wipes_on_p = false};
// The one table here that turns the wipe on.
inline constexpr LevelManagerNames k_level_manager1{.type = "LevelManagerUnlocked1",
                                                    .level = "LevelNew",
                                                    .image = "Image1",
                                                    .level_string = "LevelString1",
                                                    .select_op = "LevelSelect1",
                                                    .wipes_on_p = true};
inline constexpr LevelManagerNames k_level_manager2{.type = "LevelManagerUnlocked2",
                                                    .level = "LevelNew2",
                                                    .image = "Image2",
                                                    .level_string = "LevelString2",
                                                    .select_op = "LevelSelect2",
                                                    .wipes_on_p = false};

using LevelManagerUnlocked = LevelManagerUnlockedOf<k_level_manager, ButtonSettings>;
using LevelManagerUnlocked1 = LevelManagerUnlockedOf<k_level_manager1, ButtonSettings1>;
using LevelManagerUnlocked2 = LevelManagerUnlockedOf<k_level_manager2, ButtonSettings2>;

// The map button that is always open.
class LoadHalvoMapExplore final : public Component {
public:
    int Level = 0; // carried for the content
    std::string LevelString;

    void LevelSelect(std::string level) {
        LevelString = std::move(level);
        world().load_scene(LevelString);
    }

    static void describe(ClassInfo<LoadHalvoMapExplore>& c) {
        c.field("Level", &LoadHalvoMapExplore::Level)
            .field("LevelString", &LoadHalvoMapExplore::LevelString, {.names = FieldCheck::Names::Scene})
            .op("LevelSelect", &LoadHalvoMapExplore::LevelSelect, FieldCheck::Names::Scene);
    }

protected:
    // No level is compared, so Level has no effect on this button.
    void on_start() override { Levelunlocked(); }

private:
    void Levelunlocked() { set_button_interactable(owner(), true); }
};

} // namespace fieldops
