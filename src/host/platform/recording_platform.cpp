/*
 * Stands in for the system by passing quit on to the world and turning each resolved address into
 * a record and a trace line.
 */
#include "host/platform/recording_platform.hpp"

#include "host/core/world.hpp"

#include <algorithm>

namespace fieldops {

RecordingPlatform::RecordingPlatform(World& world, ScreenSize screen)
    : world_(&world), links_(Links::load(world.content().dir() / "config.json", world.log())) {
    // Goes through the setter so that a starting size of 0 x 0 also becomes 1 x 1.
    set_screen_size(screen);
}

void RecordingPlatform::quit() { world_->quit(); }

bool RecordingPlatform::open_address(std::string_view key) {
    const std::optional<std::string> address = links_.resolve(key, world_->log());
    if (!address) return false;
    opened_.push_back(*address);
    world_->trace().event("open", *address);
    return true;
}

void RecordingPlatform::set_screen_size(ScreenSize size) {
    screen_ = {std::max(size.width, 1), std::max(size.height, 1)};
}

} // namespace fieldops
