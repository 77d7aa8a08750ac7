/*
 * Builds the table from names to keys that HeldControls reads. load starts from the built-in
 * bindings and lays up to two input.json files over them with merge_file, which fills a copy and
 * moves it into place only when the whole file is sound. Problems are collected as text with their
 * place in the file; load logs them and goes on with the table as it was. The two lookups hand out
 * pointers into the table.
 */
#include "host/input/input_bindings.hpp"

#include "host/core/format.hpp"
#include "host/core/json_source.hpp"
#include "host/core/log.hpp"

#include <system_error>

namespace fieldops {

InputBindings InputBindings::defaults() {
    InputBindings b;
    b.bind_button("Use", {Key::E});
    b.bind_button("Fire", {Key::Mouse0});
    b.bind_button("Aim", {Key::Mouse1});
    b.bind_button("Jump", {Key::Space});
    b.bind_button("Sprint", {Key::LeftShift});
    b.bind_button("Crouch", {Key::C});
    b.bind_button("Reload", {Key::R});
    b.bind_axis("Move X", {{Key::D, Key::Right}, {Key::A, Key::Left}});
    b.bind_axis("Move Z", {{Key::W, Key::Up}, {Key::S, Key::Down}});
    return b;
}

InputBindings InputBindings::load(const std::filesystem::path& content_dir, const std::filesystem::path& data_dir,
                                  Log& log) {
    InputBindings b = defaults();
    // The later file wins for a name both list. If the content file puts Use on another key and
    // the player's file lists only Jump, Use keeps the content file's key.
    for (const std::filesystem::path& dir : {content_dir, data_dir}) {
        if (dir.empty()) continue;
        const std::filesystem::path file = dir / "input.json";
        std::error_code ec;
        // With the error code this does not throw: a path that cannot be examined counts as a file
        // that is not there, and nothing is logged.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // A fresh list for each file, so the second file's log does not repeat the first one's
        // problems.
        std::vector<SourceProblem> problems;
        if (b.merge_file(file, problems)) continue;
        for (const SourceProblem& p : problems) log.runtime(p.text);
        log.runtime("input bindings " + file.string() + " not used");
    }
    return b;
}

bool InputBindings::merge_file(const std::filesystem::path& file, std::vector<SourceProblem>& problems) {
    // The caller's list may already hold entries, so success is judged by whether it grew, not by
    // whether it is empty.
    const std::size_t before = problems.size();
    std::optional<JsonSource> src = JsonSource::read_file(file, problems);
    if (!src) return false;
    auto problem = [&](const std::string& pointer, const std::string& message) {
        problems.push_back({src->where(pointer) + ": " + message});
    };
    // A key name or a list of them.
    auto read_keys = [&](const Json& v, const std::string& at, std::vector<Key>& out) {
        if (v.is_string()) {
            if (auto k = key_from_name(v.get_ref<const std::string&>())) return out.push_back(*k);
            return problem(at, "unknown key " + describe_json(v));
        }
        if (!v.is_array()) return problem(at, "expected a key name or a list of them, got " + describe_json(v));
        // A bad entry does not stop the loop, so one pass reports every wrong key. An empty list
        // is accepted and leaves the name bound to no key.
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string ai = at + "/" + std::to_string(i);
            if (!v[i].is_string()) {
                problem(ai, "expected a key name, got " + describe_json(v[i]));
            } else if (auto k = key_from_name(v[i].get_ref<const std::string&>())) {
                out.push_back(*k);
            } else {
                problem(ai, "unknown key " + describe_json(v[i]));
            }
        }
    };

    const Json& root = src->root();
    if (!root.is_object()) {
        problem("", "expected { \"buttons\": { ... }, \"axes\": { ... } }");
        return false;
    }
    // All changes go to this copy, so a problem found late in the file cannot leave the table half
    // changed.
    InputBindings next = *this;
    for (const auto& [section, body] : root.items()) {
        // A slash or tilde in a name has a meaning of its own in a JSON pointer, so names are
        // escaped before they join the path.
        const std::string sp = "/" + JsonSource::escape_pointer_token(section);
        if (section != "buttons" && section != "axes") {
            problems.push_back(
                {src->where_key(sp) + ": unknown section " + quoted_text(section) + " (expected buttons, axes)"});
            continue;
        }
        if (!body.is_object()) {
            problem(sp, "expected an object of names, got " + describe_json(body));
            continue;
        }
        for (const auto& [name, binding] : body.items()) {
            const std::string np = sp + "/" + JsonSource::escape_pointer_token(name);
            if (section == "buttons") {
                std::vector<Key> keys;
                read_keys(binding, np, keys);
                // Reached even when read_keys found a problem; that does no harm, because the copy
                // is then dropped at the end.
                next.bind_button(name, std::move(keys));
                continue;
            }
            if (!binding.is_object()) {
                problem(np, "expected { \"positive\": [...], \"negative\": [...] }, got " + describe_json(binding));
                continue;
            }
            // Starts empty, so an axis that lists only "positive" loses the negative keys it had
            // before.
            AxisKeys keys;
            for (const auto& [side, list] : binding.items()) {
                const std::string kp = np + "/" + JsonSource::escape_pointer_token(side);
                if (side == "positive") read_keys(list, kp, keys.positive);
                else if (side == "negative") read_keys(list, kp, keys.negative);
                else
                    problems.push_back(
                        {src->where_key(kp) + ": unknown key " + quoted_text(side) + " (expected positive, negative)"});
            }
            next.bind_axis(name, std::move(keys));
        }
    }
    if (problems.size() != before) return false;
    *this = std::move(next);
    return true;
}

// The pointer outlives bindings added for other names, but a successful merge_file replaces the
// whole map, so it must not be kept across one.
const std::vector<Key>* InputBindings::button(std::string_view name) const {
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : &it->second;
}

const AxisKeys* InputBindings::axis(std::string_view name) const {
    const auto it = axes_.find(name);
    return it == axes_.end() ? nullptr : &it->second;
}

} // namespace fieldops
