#pragma once

#include "host/anim/anim_asset.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fieldops {

class Log;
class World;

// The animation assets of one content folder (content/anims/NAME.json), each read and checked once. A bad or
// missing asset reports its problems as "[runtime]" lines the first time it is asked for, then stays absent.
class AnimLibrary {
public:
    explicit AnimLibrary(std::filesystem::path content_dir) : dir_(std::move(content_dir)) {}

    // Null when the asset is missing or bad.
    const AnimController* controller(std::string_view name, Log& log);
    const Motion* clip(std::string_view name, Log& log);

    // The world's library: the one it was provided with, else one shared by every world on the same content
    // folder for the life of the program.
    static AnimLibrary& of(World& world);

private:
    template <class A>
    const A* find(std::map<std::string, std::optional<A>, std::less<>>& cache, std::string_view name, Log& log,
                  std::optional<A> (*read)(const JsonSource&, std::vector<SourceProblem>&));

    std::filesystem::path dir_;
    std::map<std::string, std::optional<AnimController>, std::less<>> controllers_;
    std::map<std::string, std::optional<Motion>, std::less<>> clips_;
};

} // namespace fieldops
