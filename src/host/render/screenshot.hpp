#pragma once

#include "host/platform/platform.hpp"

#include <filesystem>
#include <string>

namespace fieldops {

// Writes what the current GL context has drawn this frame (the back buffer, before the swap) to a PNG file
// of size px, top row first. False with error set to one line when the file cannot be written.
bool write_screenshot(const std::filesystem::path& file, ScreenSize size, std::string& error);

} // namespace fieldops
