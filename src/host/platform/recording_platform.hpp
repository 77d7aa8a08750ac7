#pragma once

#include "host/platform/links.hpp"
#include "host/platform/platform.hpp"

#include <string>
#include <vector>

namespace fieldops {

class World;

// The platform of tests and headless runs: quitting ends the world's run, an address "opens" as an
// "open ADDRESS" trace line, and the screen is a fixed size.
class RecordingPlatform final : public Platform {
public:
    // Reads the links of the world's content folder (config.json) once.
    explicit RecordingPlatform(World& world, ScreenSize screen = {});
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    void quit() override;
    bool open_address(std::string_view key) override;
    ScreenSize screen_size() const override { return screen_; }
    // Sizes below one pixel are held at one.
    void set_screen_size(ScreenSize size);

    const std::vector<std::string>& opened() const { return opened_; }

private:
    World* world_;
    Links links_;
    ScreenSize screen_;
    std::vector<std::string> opened_;
};

} // namespace fieldops
