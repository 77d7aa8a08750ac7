#pragma once

#include "host/platform/platform.hpp"

#include <cstdint>
#include <vector>

namespace fieldops {

// The current framebuffer's picture, size.width x size.height pixels of RGBA bytes, top row first (GL reads
// bottom up; pictures and files run top down). Read before the swap that hands the picture to the screen.
std::vector<std::uint8_t> read_framebuffer(ScreenSize size);

} // namespace fieldops
