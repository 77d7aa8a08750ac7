#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace fieldops::testing {

// 1-based line and column of the first `at` after `after` in text: where a problem about that value must sit.
inline std::pair<int, int> position_of(const std::string& text, const std::string& after, const std::string& at) {
    const std::size_t offset = text.find(at, text.find(after));
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') ++line, line_start = i + 1;
    return {line, static_cast<int>(offset - line_start) + 1};
}

} // namespace fieldops::testing
