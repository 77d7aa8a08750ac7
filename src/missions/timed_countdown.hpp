#pragma once

#include "host/core/routine.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace fieldops {

// The countdowns' routine name, as the missions start and stop it.
inline constexpr std::string_view k_lose_time = "LoseTime";

// Takes one from seconds after each full second of game time, forever. The count is a field of the component
// that started the routine; its routines end before it goes.
Routine lose_time(std::int32_t& seconds);

// "Time Left = 42".
std::string time_left_text(std::int32_t seconds);

} // namespace fieldops
