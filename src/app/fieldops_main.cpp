/*
 * Sets up process memory, parses the arguments and hands the options to run_game; a bad command
 * line prints its error and the usage and exits with 2.
 */
#include "app/game_run.hpp"
#include "host/core/process_memory.hpp"

#include <iostream>

int main(int argc, char** argv) {
    fieldops::configure_process_memory();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<fieldops::GameOptions> options = fieldops::parse_game_options(args, error);
    if (!options) {
        std::cerr << "fieldops: " << error << "\n" << fieldops::game_usage();
        return 2;
    }
    return fieldops::run_game(*options, std::cout, std::cerr);
}
