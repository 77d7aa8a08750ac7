#pragma once

#include "host/core/chunked_list.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/file_read.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

    // Positions are kept as 32-bit offsets: a text beyond them is refused whole (a file is refused long before).
    static constexpr std::size_t kMaxTextBytes = std::numeric_limits<std::uint32_t>::max(); // bytes
    static_assert(kMaxReadFileBytes <= kMaxTextBytes);

    // A key written twice in one object: a problem that refuses the document (a build list or bindings file
    // read with the later value would silently lose the earlier one), or listed in duplicate_keys() for a
    // reader that reports it among problems of its own.
    enum class Duplicates { Refuse, List };

    // Told of each element of the list under one key of the root object as soon as the parse has read the
    // element whole, while the parse goes on: a reader can take each element while it is fresh in the cache
    // instead of walking the whole document afterwards. Elements come in file order; a document refused later
    // still has had its earlier elements shown.
    struct ElementReader {
        std::string_view list_key;
        std::function<void(const JsonAt& element)> read;
    };

    // Only a regular file of at most kMaxReadFileBytes is read.
    static std::optional<JsonSource> read_file(const std::filesystem::path& file, std::vector<SourceProblem>& problems,
                                               Duplicates duplicates = Duplicates::Refuse);
    static std::optional<JsonSource> parse(std::string text, std::string file_label,
                                           std::vector<SourceProblem>& problems,
                                           Duplicates duplicates = Duplicates::Refuse);

    // The same, showing reader each element of its list; the document stays where the elements' JsonAt point.
    static std::unique_ptr<JsonSource> read_file(const std::filesystem::path& file,
                                                 std::vector<SourceProblem>& problems, Duplicates duplicates,
                                                 const ElementReader& reader);
    static std::unique_ptr<JsonSource> parse(std::string text, std::string file_label,
                                             std::vector<SourceProblem>& problems, Duplicates duplicates,
                                             const ElementReader& reader);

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

    // The same by node (the root is node 0), as a JsonAt holds it: no pointer to spell out and walk.
    Position value_position(std::uint32_t node) const;
    Position key_position(std::uint32_t node) const;
    std::string where(std::uint32_t node) const;
    std::string where_key(std::uint32_t node) const;
    // The member of an object node with that key (the later of a repeated key), or the element of a list node;
    // node itself when it has none.
    std::uint32_t member_node(std::uint32_t node, std::string_view key) const;
    std::uint32_t element_node(std::uint32_t node, std::size_t index) const;
    // With Duplicates::List, keys that appeared twice in one object (the later value wins in root()): pointer of
    // the repeat.
    const std::vector<std::string>& duplicate_keys() const { return duplicates_; }

    static std::string escape_pointer_token(std::string_view token);

    JsonSource() = default;
    JsonSource(const JsonSource&) = delete;
    JsonSource& operator=(const JsonSource&) = delete;
    JsonSource(JsonSource&&) noexcept = default;
    JsonSource& operator=(JsonSource&& other) noexcept;
    ~JsonSource();

private:
    friend class JsonSourceBuilder;

    // Where one value (and its key) started. Nodes sit in one flat list in file order (a container before what
    // it holds) and name their members by a range of members_: a few plain numbers a value, so a large scene
    // costs its text over again and not a heap block for every value. A tree rather than a map of pointers,
    // which would cost the depth over again for every value. A list's members are in file order, an object's
    // by key (repeats in file order), so that a key is found by halving however many the object has.
    struct Node {
        std::uint32_t value_offset = 0;
        std::uint32_t key_offset = 0; // the value's own offset for list elements and the root
        std::uint32_t key_begin = 0;  // the key, decoded, in keys_
        std::uint32_t key_size = 0;
        std::uint32_t first_member = 0;      // in members_
        std::uint32_t member_count : 31 = 0; // a member takes two bytes of text at least: kMaxTextBytes fits
        std::uint32_t is_list : 1 = 0;
    };

    std::string_view key_of(const Node& node) const {
        return std::string_view(keys_).substr(node.key_begin, node.key_size);
    }
    const Node& member(const Node& node, std::uint32_t i) const { return nodes_[members_[node.first_member + i]]; }
    Position position_of(std::size_t offset) const;
    // The node at pointer, or its nearest ancestor when the pointer leads nowhere.
    const Node* find(std::string_view pointer) const;
    // The member of an object node with that key, the later of a repeat; kNoNode when there is none.
    static constexpr std::uint32_t kNoNode = ~std::uint32_t{0};
    std::uint32_t member_with_key(const Node& node, std::string_view key) const;

    // Reads text into src, which is fresh; false when the document is refused.
    static bool parse_into(JsonSource& src, std::string text, std::string file_label,
                           std::vector<SourceProblem>& problems, Duplicates duplicates, const ElementReader* reader);

    // Frees the values, which are the arena's, before the arena goes.
    void release_values() noexcept;

    std::string file_;
    std::string text_;
    JsonArena arena_; // holds root_'s values: declared first, so it goes last
    Json root_;
    bool strings_on_heap_ = false; // some key or string of root_ holds a heap block of its own
    // Where each line starts, worked out the first time a position is asked for: a document read without a
    // problem never needs it.
    mutable std::vector<std::size_t> line_starts_;
    ChunkedList<Node> nodes_;            // nodes_[0] is the root
    std::vector<std::uint32_t> members_; // every container's members, container by container as each closed
    std::string keys_;
    std::vector<std::string> duplicates_;
};

} // namespace fieldops
