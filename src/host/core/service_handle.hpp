#pragma once

#include <cstdint>
#include <utility>

namespace fieldops {

class World;

// Proof that a backend is installed in a world (World::install). Dropping it, or reset(), withdraws all that
// install did: the backend is no longer found under its interface and leaves the frame's service moments
// and the physics slot. Move-only; a moved-from or empty handle withdraws nothing.
//
// A handle must not outlive its world: declare it after the world and after its backend, so that it goes
// first. A world that goes with a handle still live stops the program with a message.
class [[nodiscard]] ServiceHandle {
public:
    ServiceHandle() = default;
    ServiceHandle(ServiceHandle&& other) noexcept
        : world_(std::exchange(other.world_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    ServiceHandle& operator=(ServiceHandle&& other) noexcept {
        if (this != &other) {
            reset();
            world_ = std::exchange(other.world_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    ~ServiceHandle() { reset(); }

    void reset();
    bool installed() const { return world_ != nullptr; }

private:
    friend class World;
    ServiceHandle(World& world, std::uint64_t id) : world_(&world), id_(id) {}

    World* world_ = nullptr;
    std::uint64_t id_ = 0;
};

} // namespace fieldops
