#include "host/core/trace.hpp"

#include "host/core/clock.hpp"
#include "host/core/format.hpp"

namespace fieldops {

std::string Trace::stamp() const {
    return "f=" + std::to_string(clock_->frame()) + " t=" + format_float3(clock_->game_time());
}

void Trace::event(std::string_view what, std::string_view details) {
    if (!sink_) return;
    std::string line = stamp();
    line += ' ';
    line += what;
    if (!details.empty()) {
        line += ' ';
        line += details;
    }
    sink_(line);
}

} // namespace fieldops
