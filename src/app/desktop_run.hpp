#pragma once

#include "app/command_line.hpp"

#include <ostream>

namespace fieldops {

class Content;

// `fieldops` without --headless: the game in a window, run until the player quits (from the menus or by
// closing the window) or until --frames / --seconds of real frames have run. With --screenshot it renders
// --frames frames in a hidden window at the fixed --dt, writes the last one and ends. Returns the exit code:
// 0, 1 when the run or the screenshot failed, 2 when there is no display to open a window on.
int run_desktop(const GameOptions& o, const Content& content, std::ostream& out, std::ostream& err);

} // namespace fieldops
