#include "host/core/json_source.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

namespace fieldops {

namespace {

// A character iterator that tells a shared counter how far the parser has read.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* p, const char* begin, std::size_t* read) : p_(p), begin_(begin), read_(read) {}
    reference operator*() const { return *p_; }
    CountingIterator& operator++() {
        ++p_;
        *read_ = static_cast<std::size_t>(p_ - begin_);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
    bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

private:
    const char* p_;
    const char* begin_;
    std::size_t* read_;
};

// The longest string kept inside the string object itself, with no heap block of its own.
const std::size_t kCharsInPlace = std::string().capacity();

constexpr std::size_t kTextBytesPerValue = 4; // bytes of text to a value: fewer than a compact scene spends

std::string position_text(const std::string& file, JsonSource::Position p) {
    return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

} // namespace

// Builds the value and its position tree from the parser's events, each in constant time, so that a document
// costs time and memory in proportion to its text.
class JsonSourceBuilder {
public:
    JsonSourceBuilder(JsonSource& src, const std::size_t& read, JsonSource::Duplicates duplicates,
                      const JsonSource::ElementReader* reader)
        : src_(src), read_(read), duplicates_(duplicates), reader_(reader) {}

    bool null() { return done(value(nullptr)); }
    bool boolean(bool b) { return done(value(b)); }
    bool number_integer(Json::number_integer_t n) { return done(value(n)); }
    bool number_unsigned(Json::number_unsigned_t n) { return done(value(n)); }
    bool number_float(Json::number_float_t n, const Json::string_t&) { return done(value(n)); }
    bool string(Json::string_t& s) {
        note_length(s);
        return done(value(std::move(s)));
    }
    bool binary(Json::binary_t& b) { return done(value(Json::binary(std::move(b)))); }
    bool start_object(std::size_t) { return done(open(Json::object())); }
    bool start_array(std::size_t) { return done(open(Json::array())); }
    bool end_object() { return done(close()); }
    bool end_array() { return done(close()); }

    bool key(Json::string_t& k) {
        note_length(k);
        const std::size_t start = token_start();
        key_begin_ = src_.keys_.size();
        src_.keys_ += k;
        key_offset_ = start;
        // One look-up: a repeated key finds the member it had, and the later value replaces it.
        const auto [it, fresh] = containers_.back()->get_ref<Json::object_t&>().try_emplace(std::move(k));
        if (!fresh)
            repeats_.push_back(
                {.pointer = pointer_here() + "/" + JsonSource::escape_pointer_token(it->first), .offset = start});
        member_ = &it->second;
        return done(true);
    }

    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) {
        std::string message = e.what();
        std::size_t offset = token_start();
        if (dynamic_cast<const Json::parse_error*>(&e) != nullptr) {
            // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..." -> the reason.
            if (const auto colon = message.find(": ", message.find("parse error")); colon != std::string::npos)
                message = message.substr(colon + 2);
            // The parser stops at the end of the token it could not use; point at where that token starts,
            // unless a stray separator (",,") stopped it before the next token.
            offset = std::min(offset, byte > 0 ? byte - 1 : 0);
        } else if (const auto bracket = message.find("] "); bracket != std::string::npos) {
            // "[json.exception.out_of_range.406] number overflow parsing '1e400'": a number no double holds, at
            // the token the parser was reading.
            message.erase(0, bracket + 2);
        }
        fail(offset, message);
        return false;
    }

    // After the parse: the problems that refuse the document, or none; for a document kept, each node's members.
    void finish(std::vector<SourceProblem>& problems) {
        if (failure_) return add(problems, failure_->offset, failure_->message);
        for (Repeat& r : repeats_) {
            if (duplicates_ == JsonSource::Duplicates::Refuse) add(problems, r.offset, "this key appears twice");
            else src_.duplicates_.push_back(std::move(r.pointer));
        }
    }
    bool refused() const { return failure_ || (duplicates_ == JsonSource::Duplicates::Refuse && !repeats_.empty()); }

private:
    struct Repeat {
        std::string pointer;
        std::size_t offset;
    };
    struct Failure {
        std::size_t offset;
        std::string message;
    };

    // Before s is moved into a value: a string moved takes its heap block along, and the parser's buffer may
    // hold one from an earlier long token even when s is short.
    void note_length(const std::string& s) {
        if (s.capacity() > kCharsInPlace) src_.strings_on_heap_ = true;
    }

    bool done(bool ok) {
        last_end_ = read_;
        return ok;
    }

    // The parser reports a token once it has read it; it started past the whitespace and separators that
    // follow the previous token.
    std::size_t token_start() const {
        const std::string& text = src_.text_;
        std::size_t p = last_end_;
        while (p < text.size() &&
               (std::isspace(static_cast<unsigned char>(text[p])) != 0 || text[p] == ':' || text[p] == ','))
            ++p;
        return std::min(p, text.size());
    }

    // Stores v where the parser is and gives it a node; returns where it went.
    Json* place(Json v, bool is_list) {
        const auto start = static_cast<std::uint32_t>(token_start());
        JsonSource::Node node{.value_offset = start, .key_offset = start, .is_list = is_list};
        Json* at = nullptr;
        if (containers_.empty()) {
            src_.root_ = std::move(v);
            at = &src_.root_;
        } else if (containers_.back()->is_array()) {
            std::vector<Json>& elements = elements_[containers_.size() - 1];
            elements.push_back(std::move(v));
            at = &elements.back();
        } else {
            *member_ = std::move(v);
            at = member_;
            node.key_offset = static_cast<std::uint32_t>(key_offset_);
            node.key_begin = static_cast<std::uint32_t>(key_begin_);
            node.key_size = static_cast<std::uint32_t>(src_.keys_.size() - key_begin_);
        }
        if (!open_nodes_.empty()) {
            ++src_.nodes_[open_nodes_.back()].member_count;
            open_members_[open_nodes_.size() - 1].push_back(static_cast<std::uint32_t>(src_.nodes_.size()));
        }
        src_.nodes_.push_back(node);
        return at;
    }

    bool value(Json v) {
        place(std::move(v), false);
        if (containers_.size() == kElementDepth && in_reader_list())
            element_read(static_cast<std::uint32_t>(src_.nodes_.size() - 1));
        return true;
    }

    bool open(Json container) {
        if (containers_.size() >= static_cast<std::size_t>(JsonSource::kMaxDepth)) {
            fail(token_start(), "nests deeper than " + std::to_string(JsonSource::kMaxDepth) + " levels");
            return false;
        }
        const bool is_list = container.is_array();
        if (is_list && elements_.size() <= containers_.size()) elements_.resize(containers_.size() + 1);
        if (open_members_.size() <= containers_.size()) open_members_.resize(containers_.size() + 1);
        containers_.push_back(place(std::move(container), is_list));
        open_nodes_.push_back(static_cast<std::uint32_t>(src_.nodes_.size() - 1));
        return true;
    }

    bool close() {
        if (containers_.size() == kElementDepth && in_reader_list()) {
            show_unread(); // before they move into the list
            shown_ = 0;    // a repeated key may bring another list
        }
        if (containers_.back()->is_array()) {
            // One block of the list's own size, where growing it element by element took several and left slack.
            std::vector<Json>& elements = elements_[containers_.size() - 1];
            Json::array_t& list = containers_.back()->get_ref<Json::array_t&>();
            list.reserve(elements.size());
            std::move(elements.begin(), elements.end(), std::back_inserter(list));
            elements.clear();
        }
        lay_out_members();
        if (containers_.size() == kElementDepth + 1 && in_reader_list()) element_read(open_nodes_.back());
        containers_.pop_back();
        open_nodes_.pop_back();
        return true;
    }

    // Whether the innermost open containers are the root object and, under the reader's key, its list.
    bool in_reader_list() const {
        return reader_ != nullptr && containers_.size() >= kElementDepth && containers_[0]->is_object() &&
               containers_[1]->is_array() && src_.key_of(src_.nodes_[open_nodes_[1]]) == reader_->list_key;
    }

    // The reader takes elements a batch at a time: the batch's values are still in the cache, and the parser's
    // code and the reader's do not take turns in it for every element.
    void element_read(std::uint32_t node) {
        unread_.push_back(node);
        if (unread_.size() == kElementsPerBatch) show_unread();
    }

    void show_unread() {
        // Outside the arena: what the reader makes of an element is its own, and outlives the document.
        const JsonArenaScope on_heap(nullptr);
        const std::vector<Json>& elements = elements_[kElementDepth - 1]; // the list's, until it closes
        for (std::size_t i = 0; i < unread_.size(); ++i) reader_->read(JsonAt{elements[shown_ + i], &src_, unread_[i]});
        shown_ += unread_.size();
        unread_.clear();
    }

    // Puts the members of the container closing in members_, while they are fresh: a list's in file order, an
    // object's by key. Nodes are numbered in file order, so the number keeps repeats in file order (and needs
    // no buffer, which a stable sort would take for every object).
    void lay_out_members() {
        std::vector<std::uint32_t>& members = open_members_[open_nodes_.size() - 1];
        JsonSource::Node& node = src_.nodes_[open_nodes_.back()];
        if (!node.is_list && members.size() > 1) {
            std::sort(members.begin(), members.end(), [&](std::uint32_t a, std::uint32_t b) {
                const std::string_view ka = src_.key_of(src_.nodes_[a]);
                const std::string_view kb = src_.key_of(src_.nodes_[b]);
                return ka < kb || (ka == kb && a < b);
            });
        }
        node.first_member = static_cast<std::uint32_t>(src_.members_.size());
        src_.members_.insert(src_.members_.end(), members.begin(), members.end());
        members.clear();
    }

    // The pointer of the innermost open container (only a repeated key needs it).
    std::string pointer_here() const {
        std::string pointer;
        for (std::size_t i = 1; i < open_nodes_.size(); ++i) {
            const JsonSource::Node& parent = src_.nodes_[open_nodes_[i - 1]];
            pointer += "/";
            pointer += parent.is_list ? std::to_string(parent.member_count - 1)
                                      : JsonSource::escape_pointer_token(src_.key_of(src_.nodes_[open_nodes_[i]]));
        }
        return pointer;
    }

    void fail(std::size_t offset, std::string message) {
        if (!failure_) failure_ = Failure{.offset = offset, .message = std::move(message)};
    }

    void add(std::vector<SourceProblem>& problems, std::size_t offset, const std::string& message) const {
        const JsonSource::Position pos = src_.position_of(std::min(offset, src_.text_.size()));
        problems.emplace_back(position_text(src_.file_, pos) + ": " + message, src_.file_, pos.line, pos.column);
    }

    static constexpr std::size_t kElementDepth = 2; // open containers around an element of the reader's list
    static constexpr std::size_t kElementsPerBatch = 64;

    JsonSource& src_;
    const std::size_t& read_; // how far the parser has read
    JsonSource::Duplicates duplicates_;
    const JsonSource::ElementReader* reader_; // null: nobody reads elements as they come
    std::size_t last_end_ = 0;                // where the previous token ended
    std::vector<Json*> containers_;
    // The elements of each open list, by depth, until it closes. An open container sits at the end of its
    // parent's elements, which stay put until it closes.
    std::vector<std::vector<Json>> elements_;
    std::vector<std::uint32_t> open_nodes_;
    std::vector<std::vector<std::uint32_t>> open_members_; // the members met so far of each open container, by depth
    Json* member_ = nullptr;                               // the object member the next value fills
    std::size_t key_begin_ = 0;                            // its key, in keys_
    std::size_t key_offset_ = 0;
    std::vector<Repeat> repeats_;
    std::optional<Failure> failure_;
    std::vector<std::uint32_t> unread_; // nodes of the elements of the reader's list read since the last batch
    std::size_t shown_ = 0;             // elements of the list the reader has had
};

JsonSource::~JsonSource() { release_values(); }

JsonSource& JsonSource::operator=(JsonSource&& other) noexcept {
    if (this == &other) return *this;
    release_values();
    file_ = std::move(other.file_);
    text_ = std::move(other.text_);
    arena_ = std::move(other.arena_);
    root_ = std::move(other.root_);
    line_starts_ = std::move(other.line_starts_);
    nodes_ = std::move(other.nodes_);
    members_ = std::move(other.members_);
    keys_ = std::move(other.keys_);
    duplicates_ = std::move(other.duplicates_);
    strings_on_heap_ = other.strings_on_heap_;
    return *this;
}

namespace {

// The values of v's first levels, freed one after another, each as a whole: a large document's teardown then
// walks one small value at a time instead of listing all of them at once.
void free_one_by_one(Json& v, int levels) {
    if (levels == 0) return;
    if (v.is_array()) {
        for (Json& e : v) {
            free_one_by_one(e, levels - 1);
            e = nullptr;
        }
    } else if (v.is_object()) {
        for (auto& [key, e] : v.items()) {
            free_one_by_one(e, levels - 1);
            e = nullptr;
        }
    }
}

constexpr int kLevelsFreedOneByOne = 2; // the scene, and its list of objects

} // namespace

void JsonSource::release_values() noexcept {
    if (!strings_on_heap_) {
        // Then every block the values hold is the arena's, freed whole with it: the values need no teardown, and
        // their storage is simply reused.
        ::new (static_cast<void*>(&root_)) Json();
        return;
    }
    const JsonArenaScope scope(&arena_);
    free_one_by_one(root_, kLevelsFreedOneByOne);
    root_ = nullptr;
}

std::string JsonSource::escape_pointer_token(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

namespace {

// The file's text, or a problem at its start.
std::optional<std::string> file_text(const std::filesystem::path& file, std::vector<SourceProblem>& problems) {
    std::string problem;
    std::optional<std::string> text = read_whole_file(file, problem);
    if (!text) problems.emplace_back(file.string() + ":1:1: " + problem, file.string(), 1, 1);
    return text;
}

} // namespace

std::optional<JsonSource> JsonSource::read_file(const std::filesystem::path& file, std::vector<SourceProblem>& problems,
                                                Duplicates duplicates) {
    std::optional<std::string> text = file_text(file, problems);
    if (!text) return std::nullopt;
    return parse(std::move(*text), file.string(), problems, duplicates);
}

std::unique_ptr<JsonSource> JsonSource::read_file(const std::filesystem::path& file,
                                                  std::vector<SourceProblem>& problems, Duplicates duplicates,
                                                  const ElementReader& reader) {
    std::optional<std::string> text = file_text(file, problems);
    if (!text) return nullptr;
    return parse(std::move(*text), file.string(), problems, duplicates, reader);
}

std::optional<JsonSource> JsonSource::parse(std::string text, std::string file_label,
                                            std::vector<SourceProblem>& problems, Duplicates duplicates) {
    std::optional<JsonSource> src(std::in_place);
    if (!parse_into(*src, std::move(text), std::move(file_label), problems, duplicates, nullptr)) return std::nullopt;
    return src;
}

std::unique_ptr<JsonSource> JsonSource::parse(std::string text, std::string file_label,
                                              std::vector<SourceProblem>& problems, Duplicates duplicates,
                                              const ElementReader& reader) {
    auto src = std::make_unique<JsonSource>();
    if (!parse_into(*src, std::move(text), std::move(file_label), problems, duplicates, &reader)) return nullptr;
    return src;
}

bool JsonSource::parse_into(JsonSource& src, std::string text, std::string file_label,
                            std::vector<SourceProblem>& problems, Duplicates duplicates, const ElementReader* reader) {
    if (text.size() > kMaxTextBytes) {
        problems.emplace_back(file_label + ":1:1: is larger than " + std::to_string(kMaxTextBytes) + " bytes",
                              file_label, 1, 1);
        return false;
    }
    src.file_ = std::move(file_label);
    src.text_ = std::move(text);

    // A scene spends about this much text on a value; reserving for it spares copying the list of members as it
    // grows, and a denser text only grows it as before.
    src.members_.reserve(src.text_.size() / kTextBytesPerValue + 1);
    const char* begin = src.text_.data();
    const char* end = begin + src.text_.size();
    std::size_t read = 0;
    // The values go in the document's arena; the builder's own lists of them too, which it frees in scope.
    const JsonArenaScope in_arena(&src.arena_);
    JsonSourceBuilder builder(src, read, duplicates, reader);
    Json::sax_parse(CountingIterator(begin, begin, &read), CountingIterator(end, begin, &read), &builder,
                    Json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/false);
    builder.finish(problems);
    return !builder.refused();
}

JsonSource::Position JsonSource::position_of(std::size_t offset) const {
    if (line_starts_.empty()) {
        line_starts_.push_back(0);
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (text_[i] == '\n') line_starts_.push_back(i + 1);
    }
    const auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(it - line_starts_.begin()); // 1-based
    const std::size_t line_start = line_starts_[line - 1];
    return Position{static_cast<int>(line), static_cast<int>(offset - line_start + 1)};
}

const JsonSource::Node* JsonSource::find(std::string_view pointer) const {
    if (nodes_.empty()) return nullptr;
    const Node* node = &nodes_[0];
    std::string token;
    while (!pointer.empty()) {
        pointer.remove_prefix(1); // the '/'
        const std::size_t slash = pointer.find('/');
        const std::string_view raw = pointer.substr(0, slash);
        pointer.remove_prefix(slash == std::string_view::npos ? pointer.size() : slash);
        token.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '~' && i + 1 < raw.size()) {
                token += raw[++i] == '1' ? '/' : '~';
            } else {
                token += raw[i];
            }
        }
        const Node* next = nullptr;
        if (node->is_list) {
            std::uint32_t index = 0;
            const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
            if (ec == std::errc() && end == token.data() + token.size() && !token.empty() && index < node->member_count)
                next = &member(*node, index);
        } else if (const std::uint32_t m = member_with_key(*node, token); m != kNoNode) {
            next = &nodes_[m];
        }
        if (next == nullptr) break;
        node = next;
    }
    return node;
}

std::uint32_t JsonSource::member_with_key(const Node& node, std::string_view key) const {
    const auto first = members_.begin() + node.first_member;
    const auto last = first + node.member_count;
    // Past every member with the key: the one before it, if it has the key, is the later of a repeat.
    const auto after =
        std::upper_bound(first, last, key, [&](std::string_view k, std::uint32_t m) { return k < key_of(nodes_[m]); });
    if (after == first || key_of(nodes_[*(after - 1)]) != key) return kNoNode;
    return *(after - 1);
}

std::uint32_t JsonSource::member_node(std::uint32_t node, std::string_view key) const {
    if (node >= nodes_.size() || nodes_[node].is_list) return node;
    const std::uint32_t m = member_with_key(nodes_[node], key);
    return m == kNoNode ? node : m;
}

std::uint32_t JsonSource::element_node(std::uint32_t node, std::size_t index) const {
    if (node >= nodes_.size() || !nodes_[node].is_list || index >= nodes_[node].member_count) return node;
    return members_[nodes_[node].first_member + index];
}

JsonSource::Position JsonSource::value_position(std::uint32_t node) const {
    return node < nodes_.size() ? position_of(nodes_[node].value_offset) : Position{};
}

JsonSource::Position JsonSource::key_position(std::uint32_t node) const {
    return node < nodes_.size() ? position_of(nodes_[node].key_offset) : Position{};
}

std::string JsonSource::where(std::uint32_t node) const { return position_text(file_, value_position(node)); }

std::string JsonSource::where_key(std::uint32_t node) const { return position_text(file_, key_position(node)); }

JsonSource::Position JsonSource::value_position(const std::string& pointer) const {
    const Node* node = find(pointer);
    return node == nullptr ? Position{} : position_of(node->value_offset);
}

JsonSource::Position JsonSource::key_position(const std::string& pointer) const {
    const Node* node = find(pointer);
    return node == nullptr ? Position{} : position_of(node->key_offset);
}

std::string JsonSource::where(const std::string& pointer) const {
    return position_text(file_, value_position(pointer));
}

std::string JsonSource::where_key(const std::string& pointer) const {
    return position_text(file_, key_position(pointer));
}

} // namespace fieldops
