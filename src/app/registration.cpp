/*
 * Assembles the set of component classes by passing one registry through each module's
 * registration function. register_game_components fills whichever registry the caller supplies,
 * while game_registry keeps a single filled one and hands out const references to it.
 */
#include "app/registration.hpp"

#include "flow/flow_components.hpp"
#include "host/ads/ads_components.hpp"
#include "host/anim/anim_components.hpp"
#include "host/audio/audio_components.hpp"
#include "host/core/reflection.hpp"
#include "host/framework/framework_components.hpp"
#include "host/input/input_components.hpp"
#include "host/nav/nav_components.hpp"
#include "host/physics/physics_components.hpp"
#include "host/platform/platform_components.hpp"
#include "host/render/render_components.hpp"
#include "host/store/store_components.hpp"
#include "host/ui/ui_components.hpp"
#include "interaction/door_components.hpp"
#include "interaction/interaction_components.hpp"
#include "missions/missions_components.hpp"
#include "npc/npc_components.hpp"
#include "view/view_components.hpp"

namespace fieldops {

// Adds to the registry without clearing it first, so it expects one that does not hold these
// classes yet. A module whose call is absent here has its classes left out of game_registry too.
void register_game_components(Registry& registry) {
    // Platform services first; the framework and the game subsystems add their lists after them.
    register_store_components(registry);
    register_physics_components(registry);
    register_nav_components(registry);
    register_input_components(registry);
    register_ui_components(registry);
    register_render_components(registry);
    register_anim_components(registry);
    register_audio_components(registry);
    register_ads_components(registry);
    register_platform_components(registry);
    register_framework_components(registry);
    register_flow_components(registry);
    register_missions_components(registry);
    register_npc_components(registry);
    register_view_components(registry);
    register_interaction_components(registry);
    register_door_components(registry);
}

const Registry& game_registry() {
    // The lambda fills a local registry before the static becomes const. It runs on the first call
    // only, and C++ makes other threads that arrive meanwhile wait until it has finished.
    static const Registry registry = [] {
        Registry r;
        register_game_components(r);
        return r;
    }();
    return registry;
}

} // namespace fieldops
