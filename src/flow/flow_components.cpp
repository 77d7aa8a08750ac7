/*
 * Enters the flow components in a registry under the names that content uses. Families built from
 * one template go through add_members, which expands to one add call per member, left to right,
 * and takes each name from the member's own names traits. The other classes are added one by one
 * with their name as a literal.
 */
#include "flow/flow_components.hpp"

#include "flow/button_settings.hpp"
#include "flow/fade_exit.hpp"
#include "flow/level_end_panel.hpp"
#include "flow/level_load_fade.hpp"
#include "flow/level_select.hpp"
#include "flow/main_menu.hpp"
#include "flow/mission_failed.hpp"
#include "flow/navigation_buttons.hpp"
#include "flow/pause_menu.hpp"
#include "flow/volume.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

namespace {
// A numbered family's member registers under the name its traits give.
template <class... Members> void add_members(Registry& registry) { (registry.add<Members>(Members::names.type), ...); }
} // namespace

void register_flow_components(Registry& registry) {
    // Release tracks and level select.
    add_members<ButtonSettings, ButtonSettings1, ButtonSettings2>(registry);
    // Each member is a class of its own, so adding one does not bring in its siblings.
    add_members<LevelManagerUnlocked, LevelManagerUnlocked1, LevelManagerUnlocked2>(registry);
    // The string is the registered name and is independent of the C++ class name. Renaming the
    // class is harmless to lookups by name, while changing the string is not.
    registry.add<LoadHalvoMapExplore>("LoadHalvoMapExplore");
    registry.add<SlideButton>("SlideButton");
    registry.add<NextSlideButton>("NextSlideButton");
    registry.add<BackButton>("BackButton");
    // Main menu, pause and volume.
    registry.add<MainMenuTavrin>("MainMenuTavrin");
    registry.add<PauseMenu>("PauseMenu");
    registry.add<TimeScale>("TimeScale");
    registry.add<PlayAnim>("PlayAnim");
    registry.add<mouseUnlock>("mouseUnlock");
    registry.add<ApplicationManager>("ApplicationManager");
    registry.add<SetVolume>("SetVolume");
    registry.add<VolumeValueChange>("VolumeValueChange");
    registry.add<MoreAndroidGames>("MoreAndroidGames");
    registry.add<MoreGames>("MoreGames");
    // Level end, failure and unlock.
    add_members<LevelEndNextMM, LevelEndNextMM1, LevelEndNextMM2>(registry);
    // These four share the FadeExitOf template and differ by their traits: EndUnlockLevelNew, for
    // one, acts on any collider and releases no level.
    add_members<EndAutoUnlockLevel, EndUnlockLevel, EndUnlockLevelNew, EnterUnlockLevel>(registry);
    registry.add<MissionFailedNew>("MissionFailedNew");
    // Level fade and restart.
    registry.add<LevelLoadFade>("LevelLoadFade");
}

} // namespace fieldops
