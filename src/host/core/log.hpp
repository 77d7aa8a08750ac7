#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

// The one log sink of a world. Components write only the lines their behaviour names; the runtime's own
// lines carry the "[runtime]" prefix so that content-visible output stays recognisable.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    void write(std::string_view line);
    void runtime(std::string_view line) { write("[runtime] " + std::string(line)); }

    // Replaces where lines go; lines are always kept for tests as well.
    void set_sink(Sink sink) { sink_ = std::move(sink); }
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    Sink sink_;
    std::vector<std::string> lines_;
};

} // namespace fieldops
