/*
 * Reads a content folder's build list and turns scene, prefab and asset names into places under
 * that folder. The list keeps the order of the file, so a scene's position there is its build
 * index. Asset questions are answered from a set of names gathered at the first question about
 * each kind. The scene and prefab paths are joined without a check, so names from data must pass
 * safe_name before they get there.
 */
#include "host/core/content.hpp"

#include "host/core/format.hpp"
#include "host/core/json_source.hpp"

#include <algorithm>
#include <fstream>

namespace fieldops {

Content::Content(std::filesystem::path dir, std::vector<std::string> build_list)
    : dir_(std::move(dir)), build_list_(std::move(build_list)) {}

std::optional<Content> Content::open(const std::filesystem::path& dir, std::string& error) {
    const std::filesystem::path file = dir / "build.json";
    std::vector<SourceProblem> problems;
    std::optional<JsonSource> source = JsonSource::read_file(file, problems);
    // The pointer is a path inside the JSON: "" is the root and "/scenes/2" the third entry, which
    // source->where turns into a place for the message.
    auto fail = [&](const std::string& message, const std::string& pointer) {
        error = source ? source->where(pointer) + ": " + message : message;
        return std::nullopt;
    };
    if (!source) {
        error = problems.empty() ? file.string() + ": cannot read" : problems.front().text;
        return std::nullopt;
    }
    const Json& root = source->root();
    if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array())
        return fail("expected { \"scenes\": [\"level0\", ...] }", "");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < root["scenes"].size(); ++i) {
        const Json& n = root["scenes"][i];
        const std::string pointer = "/scenes/" + std::to_string(i);
        if (!n.is_string()) return fail("expected a scene name, got " + describe_json(n), pointer);
        if (!safe_name(n.get<std::string>()))
            return fail("scene name " + quoted_text(n.get_ref<const std::string&>()) +
                            " may hold only letters, digits, space, _, - and .",
                        pointer);
        // build_index returns the first match, so a second entry of the same name could never be
        // found by name.
        if (std::find(names.begin(), names.end(), n.get<std::string>()) != names.end())
            return fail("scene " + quoted_text(n.get_ref<const std::string&>()) + " is on the build list twice",
                        pointer);
        names.push_back(n.get<std::string>());
    }
    return Content(dir, std::move(names));
}

int Content::build_index(std::string_view scene) const {
    for (std::size_t i = 0; i < build_list_.size(); ++i)
        if (build_list_[i] == scene) return static_cast<int>(i);
    return -1;
}

std::filesystem::path Content::scene_file(std::string_view scene) const {
    return dir_ / "scenes" / (std::string(scene) + ".json");
}

std::filesystem::path Content::prefab_file(std::string_view prefab) const {
    return dir_ / "prefabs" / (std::string(prefab) + ".json");
}

bool Content::asset_exists(AssetKind kind, std::string_view name) const {
    if (!safe_name(name)) return false;
    auto it = asset_names_.find(kind);
    if (it == asset_names_.end()) {
        // The stem drops the last extension, so horn.wav and horn.ogg both count as "horn". A
        // folder that cannot be opened gives an empty set, which is kept as well, so files added
        // later go unseen by this Content.
        std::set<std::string> stems;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / asset_folder(kind), ec))
            if (entry.is_regular_file(ec)) stems.insert(entry.path().stem().string());
        it = asset_names_.emplace(kind, std::move(stems)).first;
    }
    return it->second.contains(std::string(name));
}

bool Content::safe_name(std::string_view name) {
    // Separators are refused below and a leading dot here, so "..", "../x" and "a/b" all fail,
    // while "a..b" passes as a plain file name.
    if (name.empty() || name.front() == '.' || name.size() > 128) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

} // namespace fieldops
