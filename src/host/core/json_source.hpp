#pragma once

#include "host/core/field_traits.hpp"
#include "host/core/file_read.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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
// problem found later can be reported as file:line:col. Nesting deeper than kMaxDepth is refused as it is read.
class JsonSource {
public:
    // Deep enough for every hierarchy a scene may hold (128 levels of children, two JSON levels each, and what
    // their components hold) so that the loader can say what is too deep itself; shallow enough that code
    // walking a value recursively never runs out of stack.
    static constexpr int kMaxDepth = 1024; // levels of nested lists and objects

    // A key written twice in one object: a problem that refuses the document (a build list or bindings file
    // read with the later value would silently lose the earlier one), or listed in duplicate_keys() for a
    // reader that reports it among problems of its own.
    enum class Duplicates { Refuse, List };

    // Only a regular file of at most kMaxReadFileBytes is read.
    static std::optional<JsonSource> read_file(const std::filesystem::path& file, std::vector<SourceProblem>& problems,
                                               Duplicates duplicates = Duplicates::Refuse);
    static std::optional<JsonSource> parse(std::string text, std::string file_label,
                                           std::vector<SourceProblem>& problems,
                                           Duplicates duplicates = Duplicates::Refuse);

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
    // With Duplicates::List, keys that appeared twice in one object (the later value wins in root()): pointer of
    // the repeat.
    const std::vector<std::string>& duplicate_keys() const { return duplicates_; }

    static std::string escape_pointer_token(std::string_view token);

private:
    friend class JsonSourceBuilder;

    // Where one value (and its key) started, with its members in file order. A tree rather than a map of
    // pointers, which would cost the depth over again for every value.
    struct Node {
        std::size_t value_offset = 0;
        std::size_t key_offset = 0; // the value's own offset for list elements and the root
        std::string key;
        bool is_list = false;
        std::vector<std::uint32_t> members; // indices into nodes_
    };

    Position position_of(std::size_t offset) const;
    // The node at pointer, or its nearest ancestor when the pointer leads nowhere.
    const Node* find(std::string_view pointer) const;

    std::string file_;
    std::string text_;
    Json root_;
    std::vector<std::size_t> line_starts_;
    std::vector<Node> nodes_; // nodes_[0] is the root
    std::vector<std::string> duplicates_;
};

} // namespace fieldops
