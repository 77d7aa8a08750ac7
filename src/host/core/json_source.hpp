#pragma once

#include "host/core/field_traits.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fieldops {

struct SourceProblem {
    SourceProblem(std::string text) : text(std::move(text)) {} // NOLINT(google-explicit-constructor)
    SourceProblem(std::string text, std::string file, int line, int column)
        : text(std::move(text)), file(std::move(file)), line(line), column(column) {}

    std::string text; // "file:line:col: message"
    // Where it is, for listing problems in file order (line 0: not known).
    std::string file;
    int line = 0;
    int column = 0;
};

// A parsed JSON document that remembers where each value and key started, by JSON pointer, so that every
// problem found later can be reported as file:line:col.
class JsonSource {
public:
    static std::optional<JsonSource> read_file(const std::filesystem::path& file, std::vector<SourceProblem>& problems);
    static std::optional<JsonSource> parse(std::string text, std::string file_label,
                                           std::vector<SourceProblem>& problems);

    const Json& root() const { return root_; }
    const std::string& file() const { return file_; }

    struct Position {
        int line = 1;
        int column = 1;
    };
    // Where the value at pointer starts; an unknown pointer falls back to its nearest known ancestor.
    Position value_position(const std::string& pointer) const;
    // Where the key of the member at pointer starts (its value's position for array elements).
    Position key_position(const std::string& pointer) const;
    std::string where(const std::string& pointer) const;
    std::string where_key(const std::string& pointer) const;
    // Keys that appeared twice in one object (the later value wins in root()): pointer of the repeat.
    const std::vector<std::string>& duplicate_keys() const { return duplicates_; }

    static std::string escape_pointer_token(std::string_view token);

private:
    Position position_of(std::size_t offset) const;
    Position lookup(const std::unordered_map<std::string, std::size_t>& map, std::string pointer) const;

    std::string file_;
    std::string text_;
    Json root_;
    std::vector<std::size_t> line_starts_;
    std::unordered_map<std::string, std::size_t> value_offsets_;
    std::unordered_map<std::string, std::size_t> key_offsets_;
    std::vector<std::string> duplicates_;
};

} // namespace fieldops
