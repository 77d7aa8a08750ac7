#pragma once

#include "host/platform/platform.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fieldops {

// fieldops [--headless] [--content DIR] [--scene NAME] [--frames N | --seconds S] [--dt SECONDS] [--seed N]
//          [--input SCRIPT.json] [--data-dir DIR] [--trace] [--watch ...] [--screen WxH] [--debug-draw]
//          [--screenshot FILE.png]
// fieldops --list-components | --list-scenes
struct GameOptions {
    bool headless = false;
    bool list_components = false;
    bool list_scenes = false;
    bool help = false;
    std::string content_dir; // empty: the bundled content
    std::string scene;       // empty: build index 0
    std::optional<long long> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 60.0; // s, headless real time step
    std::uint64_t seed = 1;
    std::string input_script;
    std::string data_dir;
    bool trace = false;
    std::vector<std::string> watches;
    std::string screenshot;  // empty: none; else the PNG the last of --frames frames is written to
    ScreenSize screen;       // a headless run's screen, for the UI's rectangles
    bool debug_draw = false; // the components' debug shapes from the first frame: drawn in a window, kept headless
};

// Largest side --screen takes: past any display made.
inline constexpr int kMaxScreenSide = 16384; // px

// Longest run a command line or an input script may ask for: about 190 days at the default step.
inline constexpr long long kMaxRunFrames = 1'000'000'000;

// Parses argv[1..]; on a bad command line returns nothing and sets error to one line for the user.
std::optional<GameOptions> parse_game_options(const std::vector<std::string>& args, std::string& error);
const char* game_usage();

// The bundled content folder: ./content when it has a build list, else the one in the source tree.
std::string default_content_dir();

} // namespace fieldops
