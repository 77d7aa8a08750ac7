/*
 * Turns the game's arguments into a GameOptions or one line of error text, and picks the content
 * folder for when none is named. parse_game_options walks the arguments once, checking each value
 * by itself as it is read; rules that tie options together wait until the walk is over, so options
 * may come in any order. The first problem ends the parse, and the caller then gets no partly
 * filled options.
 */
#include "app/command_line.hpp"

#include "host/core/format.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

namespace fieldops {

namespace {

// Ranges of the numeric options; the bounds keep a run's frame count from overflowing.
bool frames_ok(double d) { return d >= 0 && d <= static_cast<double>(kMaxRunFrames); }
// NaN and infinity can parse as numbers but fail here: a comparison with NaN is false, and
// infinity is over the upper bound.
bool seconds_ok(double d) { return d >= 0 && d <= 1e8; }
// Zero must stay out, because frame counts are worked out by dividing by the step.
bool step_ok(double d) { return d >= 1e-6 && d <= 1; }
bool any_ok(double) { return true; }

// Succeeds only when the whole text is the number: from_chars stops at the first character it
// can't use, so "12a" reads as 12 but leaves ptr short of end. Empty text, a leading space or a
// plus sign fails too.
template <class T> bool parse_number(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "WxH", each side a whole number of pixels from 1 to kMaxScreenSide.
bool parse_screen(const std::string& text, ScreenSize& out) {
    // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because its
    // second part, "720x2", is not a whole number.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int width = 0;
    int height = 0;
    if (!parse_number(text.substr(0, x), width) || !parse_number(text.substr(x + 1), height)) return false;
    if (width < 1 || width > kMaxScreenSide || height < 1 || height > kMaxScreenSide) return false;
    out = {.width = width, .height = height};
    return true;
}

} // namespace

const char* game_usage() {
    return "usage: fieldops [--headless] [--content DIR] [--scene NAME] [--frames N | --seconds S] [--dt SECONDS]\n"
           "                [--seed N] [--input SCRIPT.json] [--data-dir DIR] [--trace] [--watch PATH/Type.field]...\n"
           "                [--screen WxH] [--debug-draw]\n"
           "       fieldops --screenshot FILE.png --frames N [--scene NAME] [--dt SECONDS] [--input SCRIPT.json] ...\n"
           "       fieldops --list-components\n"
           "       fieldops --list-scenes\n";
}

std::optional<GameOptions> parse_game_options(const std::vector<std::string>& args, std::string& error) {
    GameOptions o;
    // The tables reach the members of GameOptions by pointer, so a new plain flag needs its
    // member, a row here and its place in game_usage.
    const std::pair<const char*, bool GameOptions::*> flags[] = {
        {"--headless", &GameOptions::headless},
        {"--list-components", &GameOptions::list_components},
        {"--list-scenes", &GameOptions::list_scenes},
        {"--trace", &GameOptions::trace},
        {"--debug-draw", &GameOptions::debug_draw},
        {"--help", &GameOptions::help},
        {"-h", &GameOptions::help},
    };
    const std::pair<const char*, std::string GameOptions::*> texts[] = {
        {"--content", &GameOptions::content_dir},   {"--scene", &GameOptions::scene},
        {"--input", &GameOptions::input_script},    {"--data-dir", &GameOptions::data_dir},
        {"--screenshot", &GameOptions::screenshot},
    };
    // A flag given twice is a mistake in a script or a shell history, never a wish to override.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Values never reach this test, since value() moves i past them, so a value may begin with
        // a dash. --watch is exempt because each use adds to a list. --help and -h count as two
        // different flags.
        if (a != "--watch" && a.starts_with('-') && !seen.insert(a).second) {
            error = a + " is given twice";
            return std::nullopt;
        }
        // Consumes the next argument. The reference a still names the option afterwards, so
        // messages can quote it.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // A number within its range, or a message naming what was expected.
        auto number = [&](auto& out, bool (*ok)(double), const char* expected) {
            const std::string* v = value();
            if (v == nullptr) return false;
            // A number that fails the range check is already stored in out; the callers then give
            // up the whole parse, so it goes no further.
            if (parse_number(*v, out) && ok(static_cast<double>(out))) return true;
            error = a + " needs " + expected + ", not " + quoted_text(*v);
            return false;
        };
        if (const auto* f =
                std::find_if(std::begin(flags), std::end(flags), [&](const auto& f) { return a == f.first; });
            f != std::end(flags)) {
            o.*(f->second) = true;
        } else if (const auto* t =
                       std::find_if(std::begin(texts), std::end(texts), [&](const auto& t) { return a == t.first; });
                   t != std::end(texts)) {
            const std::string* v = value();
            if (v == nullptr) return std::nullopt;
            // An empty value would quietly mean the default: for --data-dir, the player's own data folder.
            if (v->empty()) {
                error = a + " needs a value, not \"\"";
                return std::nullopt;
            }
            o.*(t->second) = *v;
        } else if (a == "--watch") {
            const std::string* v = value();
            if (v == nullptr) return std::nullopt;
            o.watches.push_back(*v);
        } else if (a == "--frames") {
            long long n = 0;
            if (!number(n, frames_ok, "a whole number of frames (up to 1e9)")) return std::nullopt;
            o.frames = n;
        } else if (a == "--seconds") {
            double seconds = 0;
            if (!number(seconds, seconds_ok, "a number of seconds (up to 1e8)")) return std::nullopt;
            o.seconds = seconds;
        } else if (a == "--dt") {
            if (!number(o.dt, step_ok, "a time step in seconds (1e-6 to 1)")) return std::nullopt;
        } else if (a == "--seed") {
            if (!number(o.seed, any_ok, "a whole number")) return std::nullopt;
        } else if (a == "--screen") {
            const std::string* v = value();
            if (v == nullptr) return std::nullopt;
            if (!parse_screen(*v, o.screen)) {
                error = "--screen needs WIDTHxHEIGHT in pixels, each 1 to " + std::to_string(kMaxScreenSide) +
                        " (1280x720), not " + quoted_text(*v);
                return std::nullopt;
            }
        } else {
            error = "unknown option " + quoted_text(a);
            return std::nullopt;
        }
    }
    // Tests whether both were given, not their values, so --frames 0 with --seconds 0 is refused
    // too.
    if (o.frames && o.seconds) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
    }
    // Waits for the end of the walk because --dt may follow --seconds. 1e8 seconds pass their own
    // check, yet at the default step they make 6e9 frames, over the limit of 1e9; at --dt 1 they
    // make 1e8 and fit.
    if (o.seconds && *o.seconds / o.dt > static_cast<double>(kMaxRunFrames)) {
        error = "--seconds " + format_float3(*o.seconds) + " at --dt " + std::to_string(o.dt) + " is more than " +
                std::to_string(kMaxRunFrames) + " frames";
        return std::nullopt;
    }
    // A screenshot is the last frame of a window's run of a known length.
    if (!o.screenshot.empty()) {
        if (o.headless) {
            error = "--screenshot needs the window: give it without --headless";
            return std::nullopt;
        }
        if (!o.frames) {
            error = "--screenshot needs --frames N, the frame to write";
            return std::nullopt;
        }
        if (*o.frames == 0) {
            error = "--screenshot needs --frames of at least 1: no frame, no picture";
            return std::nullopt;
        }
        // Compared in lower case, so shot.PNG passes. The lambda takes unsigned char because
        // tolower is undefined for most negative values, which a plain char can hold.
        std::string extension = std::filesystem::path(o.screenshot).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".png") {
            error = "--screenshot needs a .png file, not " + quoted_text(o.screenshot);
            return std::nullopt;
        }
    }
    // The window has the size the player gives it; only a headless run's screen is set here.
    if (seen.contains("--screen") && !o.headless) {
        error = "--screen sets a headless run's screen: give it with --headless";
        return std::nullopt;
    }
    // Each is a whole run of its own; given together, one would be silently dropped.
    if (o.list_components && o.list_scenes) {
        error = "give --list-components or --list-scenes, not both";
        return std::nullopt;
    }
    return o;
}

// The first choice depends on the working directory. Passing ec keeps exists from throwing: if the
// check itself fails, the bundled path is returned.
std::string default_content_dir() {
    std::error_code ec;
    if (std::filesystem::exists("content/build.json", ec)) return "content";
    return FIELDOPS_BUNDLED_CONTENT;
}

} // namespace fieldops
