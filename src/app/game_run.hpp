#pragma once

#include "app/command_line.hpp"

#include <ostream>

namespace fieldops {

// Everything `fieldops` does after parsing its command line; returns the exit code (0 ok, 1 the run failed,
// 2 a bad command line or content folder).
int run_game(const GameOptions& options, std::ostream& out, std::ostream& err);

// Everything `fieldops-check` does: validates each scene file, prints every problem, 0 when all are valid.
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace fieldops
