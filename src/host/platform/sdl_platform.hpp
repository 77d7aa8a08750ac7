#pragma once

#include "host/platform/links.hpp"
#include "host/platform/platform.hpp"

#include <functional>
#include <string>

namespace fieldops {

class SdlWindow;
class World;

// The platform of the desktop game: quitting ends the world's run after this frame, the screen is the
// window's drawable, and a link opens in the system's browser through SDL_OpenURL (never a shell), each
// also traced as "open ADDRESS".
class SdlPlatform final : public Platform {
public:
    // Hands an https address that passed the check to the system; true when it took it.
    using Opener = std::function<bool(const std::string& address)>;

    // Reads the links of the world's content folder (config.json) once. The window must outlive it.
    SdlPlatform(World& world, const SdlWindow& window, Opener opener = system_opener());
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    void quit() override;
    bool open_address(std::string_view key) override;
    ScreenSize screen_size() const override;

    static Opener system_opener();

private:
    World* world_;
    const SdlWindow* window_;
    Links links_;
    Opener opener_;
};

} // namespace fieldops
