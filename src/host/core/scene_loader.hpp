#pragma once

#include "host/core/json_source.hpp"
#include "host/core/scene.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fieldops {

class World;

// Reads the assets a scene names, so that a bad one is a problem of the scene that uses it. The loader knows
// only names; the validator installs one of these (world.install<AssetCheck>) that knows the formats.
class AssetCheck {
public:
    virtual ~AssetCheck() = default;
    // user_class: the component class whose field names the asset. A problem inside the asset goes to problems
    // with the asset's own position; what is wrong with the file as a whole ("not a WAV sound: ...") is returned,
    // for the loader to report where the scene names it. Empty when the asset is good.
    virtual std::string check(AssetKind kind, const std::filesystem::path& file, std::string_view user_class,
                              std::vector<SourceProblem>& problems) = 0;
};

struct LoadResult {
    std::unique_ptr<Scene> scene; // null when there was any problem: a scene is never half-loaded
    std::vector<SourceProblem> problems;
};

// Builds a scene from its JSON file: objects, children, prefabs, components and their fields, references by
// id, SceneEvent lists and asset names. Every problem is collected as file:line:col: message. No hooks run;
// the world starts the scene.
class SceneLoader {
public:
    explicit SceneLoader(World& world) : world_(&world) {}

    LoadResult load_file(const std::filesystem::path& file, std::string name, int build_index);
    LoadResult load_text(std::string text, const std::string& label, std::string name, int build_index);
    // The template of content/prefabs/NAME.json in scene, built once; null (and problems) when it is bad.
    SceneObject* load_template(Scene& scene, const std::string& prefab, std::vector<SourceProblem>& problems);

private:
    class Context;

    // Reads a document, showing the reader each top-level object as it is read.
    using ReadDocument = std::function<std::unique_ptr<JsonSource>(std::vector<SourceProblem>& problems,
                                                                   const JsonSource::ElementReader& reader)>;
    LoadResult load(const ReadDocument& read, std::string name, int build_index);
    // From a document read whole.
    LoadResult build(const JsonSource& source, std::string name, int build_index);

    World* world_;
};

} // namespace fieldops
