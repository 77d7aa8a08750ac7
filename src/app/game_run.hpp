#pragma once

#include "app/command_line.hpp"
#include "app/watch.hpp"
#include "host/input/input_script.hpp"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fieldops {

// Everything `fieldops` does after parsing its command line; returns the exit code (0 ok, 1 the run failed,
// 2 a bad command line or content folder).
int run_game(const GameOptions& options, std::ostream& out, std::ostream& err);

// The pieces a headless and a desktop run share, in the order a run uses them. Each that can fail has printed
// its one line (or lines) to err when it returns nothing.
class Content;
class World;

// Where the run keeps its settings: --data-dir, else the player's own data folder.
std::filesystem::path run_data_dir(const GameOptions& o);
// What a run starts with: its scene (--scene, else build index 0), checked against the build list, and its
// --input script, read against the bindings the run will use.
struct RunStart {
    std::string scene;
    std::optional<InputScript> script;
    std::string script_file;
};
std::optional<RunStart> prepare_run(const GameOptions& o, const Content& content, std::ostream& err);
// Log lines always, trace lines with --trace (and in every desktop run), on out.
void attach_output(World& world, const GameOptions& o, std::ostream& out);
std::optional<std::vector<Watch>> read_watches(const GameOptions& o, World& world, std::ostream& err);
// A run of no frame loads its scene here, so that a broken one still fails: false when it does.
bool load_without_frames(World& world, const std::string& scene, std::ostream& err);
// What the run does after each frame it stepped: prints the watches that changed, then says whether to go on.
enum class AfterFrame { Go, Quit, Failed };
AfterFrame after_frame(World& world, long long frame, const std::string& scene, std::vector<Watch>& watches,
                       std::ostream& out, std::ostream& err);

// Everything `fieldops-check` does: validates each scene file, prints every problem, 0 when all are valid.
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace fieldops
