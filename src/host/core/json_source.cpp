#include "host/core/json_source.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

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

struct Level {
    bool is_array = false;
    std::size_t next_index = 0;
    std::string key;
    std::set<std::string> keys;
    std::string pointer;
};

} // namespace

std::string JsonSource::escape_pointer_token(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::optional<JsonSource> JsonSource::read_file(const std::filesystem::path& file,
                                                std::vector<SourceProblem>& problems) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problems.push_back({file.string() + ":1:1: cannot open the file"});
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string(), problems);
}

std::optional<JsonSource> JsonSource::parse(std::string text, std::string file_label,
                                            std::vector<SourceProblem>& problems) {
    JsonSource src;
    src.file_ = std::move(file_label);
    src.text_ = std::move(text);
    src.line_starts_.push_back(0);
    for (std::size_t i = 0; i < src.text_.size(); ++i)
        if (src.text_[i] == '\n') src.line_starts_.push_back(i + 1);

    const char* begin = src.text_.data();
    const char* end = begin + src.text_.size();
    std::size_t read = 0;     // how far the parser has read
    std::size_t last_end = 0; // where the previous token ended

    // The parser reports a token once it has read it; it started past the whitespace and separators that
    // follow the previous token.
    auto token_start = [&]() {
        std::size_t p = last_end;
        while (p < src.text_.size() && (std::isspace(static_cast<unsigned char>(src.text_[p])) != 0 ||
                                        src.text_[p] == ':' || src.text_[p] == ','))
            ++p;
        return p;
    };

    std::vector<Level> stack;
    auto value_pointer = [&]() -> std::string {
        if (stack.empty()) return "";
        const Level& top = stack.back();
        if (top.is_array) return top.pointer + "/" + std::to_string(top.next_index);
        return top.pointer + "/" + escape_pointer_token(top.key);
    };
    auto value_done = [&]() {
        if (!stack.empty() && stack.back().is_array) ++stack.back().next_index;
    };

    auto callback = [&](int, Json::parse_event_t event, Json& parsed) -> bool {
        const std::size_t start = token_start();
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start: {
            Level level;
            level.is_array = event == Json::parse_event_t::array_start;
            level.pointer = value_pointer();
            src.value_offsets_[level.pointer] = start; // a repeated key's later value is the one kept
            stack.push_back(std::move(level));
            break;
        }
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            if (!stack.empty()) stack.pop_back();
            value_done();
            break;
        case Json::parse_event_t::key: {
            Level& top = stack.back();
            top.key = parsed.is_string() ? parsed.get<std::string>() : std::string();
            const std::string pointer = top.pointer + "/" + escape_pointer_token(top.key);
            if (!top.keys.insert(top.key).second) {
                src.duplicates_.push_back(pointer);
                src.key_offsets_[pointer] = start;
            } else {
                src.key_offsets_.emplace(pointer, start);
            }
            break;
        }
        case Json::parse_event_t::value: {
            const std::string pointer = value_pointer();
            src.value_offsets_[pointer] = start;
            value_done();
            break;
        }
        }
        last_end = read;
        return true;
    };

    try {
        src.root_ = Json::parse(CountingIterator(begin, begin, &read), CountingIterator(end, begin, &read), callback,
                                /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const Json::parse_error& e) {
        std::string message = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..." -> the reason.
        if (const auto colon = message.find(": ", message.find("parse error")); colon != std::string::npos)
            message = message.substr(colon + 2);
        // The parser stops at the end of the token it could not use; point at where that token starts,
        // unless a stray separator (",,") stopped it before the next token.
        const std::size_t offset = std::min(token_start(), e.byte > 0 ? e.byte - 1 : 0);
        const Position pos = src.position_of(std::min(offset, src.text_.size()));
        problems.emplace_back(src.file_ + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " +
                                  message,
                              src.file_, pos.line, pos.column);
        return std::nullopt;
    } catch (const Json::exception& e) {
        // "[json.exception.out_of_range.406] number overflow parsing '1e400'": a number no double holds, at the
        // token the parser was reading.
        std::string message = e.what();
        if (const auto bracket = message.find("] "); bracket != std::string::npos) message.erase(0, bracket + 2);
        const Position pos = src.position_of(std::min(token_start(), src.text_.size()));
        problems.emplace_back(src.file_ + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " +
                                  message,
                              src.file_, pos.line, pos.column);
        return std::nullopt;
    }
    return src;
}

JsonSource::Position JsonSource::position_of(std::size_t offset) const {
    const auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(it - line_starts_.begin()); // 1-based
    const std::size_t line_start = line_starts_[line - 1];
    return Position{static_cast<int>(line), static_cast<int>(offset - line_start + 1)};
}

JsonSource::Position JsonSource::lookup(const std::unordered_map<std::string, std::size_t>& map,
                                        std::string pointer) const {
    for (;;) {
        if (const auto it = map.find(pointer); it != map.end()) return position_of(it->second);
        if (const auto it = value_offsets_.find(pointer); it != value_offsets_.end()) return position_of(it->second);
        if (pointer.empty()) return Position{};
        pointer.erase(pointer.rfind('/'));
    }
}

JsonSource::Position JsonSource::value_position(const std::string& pointer) const {
    return lookup(value_offsets_, pointer);
}

JsonSource::Position JsonSource::key_position(const std::string& pointer) const {
    return lookup(key_offsets_, pointer);
}

std::string JsonSource::where(const std::string& pointer) const {
    const Position p = value_position(pointer);
    return file_ + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

std::string JsonSource::where_key(const std::string& pointer) const {
    const Position p = key_position(pointer);
    return file_ + ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
}

} // namespace fieldops
