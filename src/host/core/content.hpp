#pragma once

#include "host/core/field_traits.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

// One content folder: its build list (content/build.json), scenes, prefabs and assets. Names from data
// resolve only inside the folder, never as paths.
class Content {
public:
    // Reads DIR/build.json; on failure returns nothing and sets error to "file:line:col: message".
    static std::optional<Content> open(const std::filesystem::path& dir, std::string& error);
    // A folder with the given build list and no build.json (tests).
    Content(std::filesystem::path dir, std::vector<std::string> build_list);

    const std::filesystem::path& dir() const { return dir_; }
    const std::vector<std::string>& build_list() const { return build_list_; }
    int build_index(std::string_view scene) const; // -1 when not on the list

    std::filesystem::path scene_file(std::string_view scene) const;
    std::filesystem::path prefab_file(std::string_view prefab) const;
    bool asset_exists(AssetKind kind, std::string_view name) const;

    // Letters, digits, space, '_', '-', '.', not starting with '.': a name that cannot leave its folder.
    static bool safe_name(std::string_view name);

private:
    std::filesystem::path dir_;
    std::vector<std::string> build_list_;
    mutable std::map<AssetKind, std::set<std::string>> asset_names_; // stems per folder, read once
};

} // namespace fieldops
