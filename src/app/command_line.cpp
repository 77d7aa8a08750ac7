#include "app/command_line.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace fieldops {

namespace {

template <class T> bool parse_number(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

const char* game_usage() {
    return "usage: fieldops [--headless] [--content DIR] [--scene NAME] [--frames N | --seconds S] [--dt SECONDS]\n"
           "                [--seed N] [--input SCRIPT.json] [--data-dir DIR] [--trace] [--watch PATH/Type.field]...\n"
           "       fieldops --list-components\n"
           "       fieldops --list-scenes\n";
}

std::optional<GameOptions> parse_game_options(const std::vector<std::string>& args, std::string& error) {
    GameOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--list-components") {
            o.list_components = true;
        } else if (a == "--list-scenes") {
            o.list_scenes = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--content") {
            const std::string* v = value("a folder");
            if (v == nullptr) return std::nullopt;
            o.content_dir = *v;
        } else if (a == "--scene") {
            const std::string* v = value("a scene name");
            if (v == nullptr) return std::nullopt;
            o.scene = *v;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            long long n = 0;
            if (v == nullptr) return std::nullopt;
            if (!parse_number(*v, n) || n < 0) {
                error = "--frames needs a whole number of frames, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            const std::string* v = value("a number of seconds");
            double s = 0;
            if (v == nullptr) return std::nullopt;
            if (!parse_number(*v, s) || !std::isfinite(s) || s < 0) {
                error = "--seconds needs a number of seconds, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--dt") {
            const std::string* v = value("a time step in seconds");
            double s = 0;
            if (v == nullptr) return std::nullopt;
            if (!parse_number(*v, s) || !std::isfinite(s) || s <= 0 || s > 1) {
                error = "--dt needs a time step in seconds (0 to 1], not \"" + *v + "\"";
                return std::nullopt;
            }
            o.dt = s;
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (v == nullptr) return std::nullopt;
            if (!parse_number(*v, o.seed)) {
                error = "--seed needs a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--input") {
            const std::string* v = value("an input script");
            if (v == nullptr) return std::nullopt;
            o.input_script = *v;
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (v == nullptr) return std::nullopt;
            o.data_dir = *v;
        } else if (a == "--watch") {
            const std::string* v = value("PATH/Type.field or Type::field");
            if (v == nullptr) return std::nullopt;
            o.watches.push_back(*v);
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (o.frames && o.seconds) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
    }
    return o;
}

std::string default_content_dir() {
    std::error_code ec;
    if (std::filesystem::exists("content/build.json", ec)) return "content";
    return FIELDOPS_BUNDLED_CONTENT;
}

} // namespace fieldops
