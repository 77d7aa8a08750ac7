#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fieldops {

class Log;

// Whether an address may leave the game: "https://", a host of letters, digits, '-' and '.', an optional
// port, and nothing a browser or a shell could read as something else (no spaces, quotes, user names).
bool is_openable_address(std::string_view address);

// The outbound addresses of a content folder, from config.json: { "links": { "moreGames": "https://..." } }.
class Links {
public:
    // A missing file means no links; a damaged one is reported as file:line:col "[runtime]" lines.
    static Links load(const std::filesystem::path& config_file, Log& log);

    // The address to open for key, or nothing, with a "[runtime]" line saying why.
    std::optional<std::string> resolve(std::string_view key, Log& log) const;

private:
    std::map<std::string, std::string, std::less<>> addresses_;
};

} // namespace fieldops
