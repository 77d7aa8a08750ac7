#pragma once

#include <string_view>

namespace fieldops {

struct ScreenSize {
    int width = 1280; // px
    int height = 720; // px
    bool operator==(const ScreenSize&) const = default;
};

// The process around the game: quitting, outbound links, the screen. Reached with world().service<Platform>().
class Platform {
public:
    virtual ~Platform() = default;
    // Ends the run after this frame.
    virtual void quit() = 0;
    // Opens the address named key in the content's config.json, in the device's browser or store; only an
    // absolute https address with a host is opened, handed to the system directly, never through a shell.
    // Returns whether it was.
    virtual bool open_address(std::string_view key) = 0;
    virtual ScreenSize screen_size() const = 0;
};

} // namespace fieldops
