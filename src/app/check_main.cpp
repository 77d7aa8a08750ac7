#include "app/game_run.hpp"

#include <iostream>

int main(int argc, char** argv) {
    return fieldops::run_check(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
