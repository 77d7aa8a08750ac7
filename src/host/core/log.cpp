/*
 * Stores each line before handing it to any sink.
 */
#include "host/core/log.hpp"

namespace fieldops {

void Log::write(std::string_view line) {
    lines_.emplace_back(line);
    // Calling an empty std::function would throw.
    if (sink_) sink_(line);
}

} // namespace fieldops
