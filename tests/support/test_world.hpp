#pragma once

#include "host/core/scene_loader.hpp"
#include "host/core/world.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fieldops::testing {

inline std::filesystem::path source_dir() { return FIELDOPS_SOURCE_DIR; }
inline std::filesystem::path fixtures_dir() { return source_dir() / "tests" / "fixtures"; }

// The registry of a test file's component classes, built once: registry_of<A, B>("A", "B").
template <class... Ts, class... Names> const Registry& registry_of(Names... names) {
    static_assert(sizeof...(Ts) == sizeof...(Names), "one name for each class");
    static const Registry registry = [&] {
        Registry r;
        (r.add<Ts>(names), ...);
        return r;
    }();
    return registry;
}

// A world for one test: a registry the test fills, a content folder (the fixtures by default), a fixed
// frame step, and the log and trace captured as lines.
class TestWorld {
public:
    explicit TestWorld(const Registry& registry, std::vector<std::string> build_list = {"level0"},
                       std::filesystem::path content = fixtures_dir(), double dt = 1.0 / 60.0)
        : world(registry, Content(std::move(content), std::move(build_list))), dt_(dt) {
        registry.reset_class_values();
        world.trace().set_sink([this](std::string_view line) { trace.emplace_back(line); });
    }

    // Steps n frames of the fixed step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(dt_);
    }
    // Loads a scene file's text directly (not through the build list) and starts it at the next step.
    // A build index makes it the scene a reload by index brings back from the content folder.
    LoadResult load_text(const std::string& json, const std::string& name = "test", int build_index = -1) {
        SceneLoader loader(world);
        LoadResult r = loader.load_text(json, name + ".json", name, build_index);
        if (r.scene) world.start_scene(std::move(r.scene));
        return r;
    }
    LoadResult load_fixture(const std::string& file_name) {
        SceneLoader loader(world);
        const auto path = fixtures_dir() / file_name;
        LoadResult r = loader.load_file(path, path.stem().string(), -1);
        if (r.scene) world.start_scene(std::move(r.scene));
        return r;
    }
    const std::vector<std::string>& log() const { return world.log().lines(); }
    // The runtime's own log lines, "[runtime] ...".
    std::vector<std::string> runtime_lines() const {
        std::vector<std::string> out;
        for (const std::string& line : log())
            if (line.starts_with("[runtime]")) out.push_back(line);
        return out;
    }
    // Trace lines without their "f=.. t=.." stamp.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const std::string& line : trace) {
            const auto first = line.find(' ');
            const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
            out.push_back(second == std::string::npos ? line : line.substr(second + 1));
        }
        return out;
    }

    World world;
    std::vector<std::string> trace;

private:
    double dt_;
};

} // namespace fieldops::testing
