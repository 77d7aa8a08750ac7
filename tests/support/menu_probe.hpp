#pragma once

#include "host/core/component.hpp"
#include "host/core/format.hpp"
#include "host/core/reflection.hpp"

#include <string>

namespace fieldops::testing {

// The menu widgets' target in UI and input tests: every call becomes a log line.
class MenuProbe final : public Component {
public:
    static void describe(ClassInfo<MenuProbe>& c) { c.op("Note", &MenuProbe::Note).op("Volume", &MenuProbe::Volume); }
    void Note(std::string what) { log("note " + what); }
    void Volume(float v) { log("volume " + format_float3(v)); }
};

} // namespace fieldops::testing
