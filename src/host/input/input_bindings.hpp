#pragma once

#include "host/input/key.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

class Log;
struct SourceProblem;

// Keys that move an axis: +1 while a positive one is held, -1 for a negative one, 0 for both or none.
struct AxisKeys {
    std::vector<Key> positive;
    std::vector<Key> negative;
};

// Which keys and mouse buttons drive each named button and axis. An input.json gives
//   { "buttons": { "Use": ["E"], "Fire": "Mouse0" },
//     "axes": { "Move X": { "positive": ["D", "Right"], "negative": ["A", "Left"] } } }
// and each name it lists replaces that name's binding; the names it leaves out keep theirs.
class InputBindings {
public:
    // Use E, Fire Mouse0, Aim Mouse1, Jump Space, Sprint LeftShift, Crouch C, Reload R; Move X and Move Z on
    // WASD and the arrows.
    static InputBindings defaults();
    // The defaults, then CONTENT/input.json, then DATA/input.json (a player's own), each when it exists. A bad
    // file is logged line by line and left out.
    static InputBindings load(const std::filesystem::path& content_dir, const std::filesystem::path& data_dir,
                              Log& log);

    // Layers a file over the table; a file with any problem changes nothing and returns false.
    bool merge_file(const std::filesystem::path& file, std::vector<SourceProblem>& problems);

    void bind_button(std::string name, std::vector<Key> keys) { buttons_[std::move(name)] = std::move(keys); }
    void bind_axis(std::string name, AxisKeys keys) { axes_[std::move(name)] = std::move(keys); }
    // Null for a name without a binding.
    const std::vector<Key>* button(std::string_view name) const;
    const AxisKeys* axis(std::string_view name) const;

private:
    std::map<std::string, std::vector<Key>, std::less<>> buttons_;
    std::map<std::string, AxisKeys, std::less<>> axes_;
};

} // namespace fieldops
