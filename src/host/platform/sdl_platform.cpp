/*
 * Connects the world to the desktop through SDL: a key is first resolved to an address, which is
 * then traced and given to the opener.
 */
#include "host/platform/sdl_platform.hpp"

#include "host/core/log.hpp"
#include "host/core/world.hpp"
#include "host/platform/sdl_window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace fieldops {

SdlPlatform::SdlPlatform(World& world, const SdlWindow& window, Opener opener)
    : world_(&world), window_(&window), links_(Links::load(world.content().dir() / "config.json", world.log())),
      opener_(std::move(opener)) {}

void SdlPlatform::quit() { world_->quit(); }

bool SdlPlatform::open_address(std::string_view key) {
    const std::optional<std::string> address = links_.resolve(key, world_->log());
    if (!address) return false;
    // Traced before the attempt, so an address the system refuses is in the trace as well.
    world_->trace().event("open", *address);
    if (opener_(*address)) return true;
    world_->log().runtime("the system could not open " + *address);
    return false;
}

ScreenSize SdlPlatform::screen_size() const {
    const ScreenSize s = window_->drawable_size();
    // A drawable reported as 0 x 0 becomes 1 x 1, so width / height stays defined.
    return {std::max(s.width, 1), std::max(s.height, 1)};
}

SdlPlatform::Opener SdlPlatform::system_opener() {
    return [](const std::string& address) { return SDL_OpenURL(address.c_str()) == 0; };
}

} // namespace fieldops
