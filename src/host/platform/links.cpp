/*
 * Reads named web addresses from a JSON config file and hands one back by name only if it passes a
 * strict https check. load() logs what it cannot use and returns the links it could gather,
 * possibly none. resolve() checks the address at each lookup and returns the string or nullopt;
 * opening it is left to the caller.
 */
#include "host/platform/links.hpp"

#include "host/core/format.hpp"
#include "host/core/json_source.hpp"
#include "host/core/log.hpp"

namespace fieldops {
namespace {

constexpr std::size_t kMaxAddress = 2048; // characters; longer ones are not links a designer typed

bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters that may stand unescaped in the path, query and fragment of an address.
bool address_char(char c) {
    // Where char is signed, bytes beyond ASCII are negative and the first test catches them; where
    // it is unsigned, the second does.
    if (c <= ' ' || c >= 0x7F) return false; // controls, spaces and anything beyond ASCII
    switch (c) {
    case '"':
    case '\'':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}': return false;
    default: return true;
    }
}

} // namespace

bool is_openable_address(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    // An address that is only the scheme is refused too, and the length test keeps address[i]
    // below in range.
    if (address.size() <= scheme.size() || address.size() > kMaxAddress) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = address[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
    }
    for (char c : address)
        if (!address_char(c)) return false;

    const std::string_view rest = address.substr(scheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view host = authority;
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (c < '0' || c > '9') return false;
        host = authority.substr(0, colon);
    }
    // No user names ("https://trusted@elsewhere") and no empty labels ("a..b", ".a").
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-' ||
        host.find("..") != std::string_view::npos)
        return false;
    // An '@' passes address_char(), so this loop is what refuses "user@host"; in "user:pw@host"
    // the port's digit test does.
    for (char c : host)
        if (!host_char(c)) return false;
    return true;
}

Links Links::load(const std::filesystem::path& config_file, Log& log) {
    Links links;
    std::error_code ec;
    // A missing file gives empty links without a log line; with ec, a failed lookup counts as
    // missing instead of throwing.
    if (!std::filesystem::exists(config_file, ec)) return links;
    std::vector<SourceProblem> problems;
    const std::optional<JsonSource> source = JsonSource::read_file(config_file, problems);
    for (const SourceProblem& p : problems) log.runtime(p.text);
    if (!source) return links;

    const Json& root = source->root();
    if (!root.is_object()) {
        log.runtime(source->where("") + ": expected an object with \"links\"");
        return links;
    }
    const auto it = root.find("links");
    if (it == root.end()) return links;
    if (!it->is_object()) {
        log.runtime(source->where("/links") + ": expected { \"name\": \"https://...\", ... }, got " +
                    describe_json(*it));
        return links;
    }
    for (const auto& [key, value] : it->items()) {
        const std::string pointer = "/links/" + JsonSource::escape_pointer_token(key);
        // One bad entry is logged and skipped; the others still load.
        if (!value.is_string()) {
            log.runtime(source->where(pointer) + ": link " + quoted_text(key) + " expected an address, got " +
                        describe_json(value));
            continue;
        }
        // Stored unchecked: a malformed address is reported only when resolve() is asked for it.
        links.addresses_.emplace(key, value.get<std::string>());
    }
    return links;
}

std::optional<std::string> Links::resolve(std::string_view key, Log& log) const {
    const auto it = addresses_.find(key);
    if (it == addresses_.end()) {
        log.runtime("no link named " + quoted_text(key) + " in config.json; nothing opened");
        return std::nullopt;
    }
    if (!is_openable_address(it->second)) {
        log.runtime("link " + quoted_text(it->first) + " (" + quoted_text(it->second) +
                    ") is not an absolute https address with a host; nothing opened");
        return std::nullopt;
    }
    return it->second;
}

} // namespace fieldops
