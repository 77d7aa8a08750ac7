#pragma once

#include <exception>
#include <string>

namespace fieldops {

// Thrown by a checked dereference of an unset reference. The runtime catches it at the boundary of the hook,
// routine step, SceneEvent call or UI callback that started the operation and ends just that operation; a
// trace run prints "missing WHERE" so designers can find the hole.
class MissingReference final : public std::exception {
public:
    explicit MissingReference(std::string where) : where_(std::move(where)) {}
    const char* what() const noexcept override { return where_.c_str(); }
    // "PATH/Type.field"
    const std::string& where() const { return where_; }

private:
    std::string where_;
};

} // namespace fieldops
