/*
 * Hands the arguments after the program name to run_check and exits with its result.
 */
#include "app/game_run.hpp"
#include "host/core/process_memory.hpp"

#include <iostream>

int main(int argc, char** argv) {
    fieldops::configure_process_memory();
    return fieldops::run_check(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
