#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fieldops {

class World;

// --watch: a component field "PATH/Type.field", a transform value "PATH/Transform.position" (.rotation in
// Euler degrees, .scale; local values) or a class-wide value "Type::field", printed when it changes.
class Watch {
public:
    // Checks the form and, for class-wide values, that the class and value exist.
    static std::optional<Watch> parse(const std::string& spec, const World& world, std::string& error);

    const std::string& spec() const { return spec_; }
    // The value now, as the trace prints it; "missing" while the object or component is not there.
    std::string read(const World& world) const;
    // The line to print after a frame, or nothing when the value has not changed since the last one.
    std::optional<std::string> poll(const World& world);

private:
    std::string spec_;
    std::string path_; // empty for class-wide values
    std::string type_;
    std::string field_;
    std::optional<std::string> last_;
};

} // namespace fieldops
