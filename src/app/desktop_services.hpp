#pragma once

#include "host/ads/recording_ad_broker.hpp"
#include "host/anim/anim_library.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/core/frame_service.hpp"
#include "host/core/service_handle.hpp"
#include "host/input/scripted_input.hpp"
#include "host/input/sdl_input.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/platform/sdl_platform.hpp"
#include "host/store/sqlite_settings_store.hpp"
#include "host/ui/recording_gui.hpp"

#include <filesystem>
#include <optional>
#include <vector>

namespace fieldops {

class SdlWindow;
class World;

// Whether the game may take the desktop's pointer: a player's window does, a screenshot's hidden one never.
enum class PointerCapture { Window, Never };

// Until the 3D renderer lands: fills the window with the sky's colour at the frame's render moment.
class ScreenClear final : public FrameService {
public:
    explicit ScreenClear(const SdlWindow& window) : window_(&window) {}
    void render() override;

private:
    const SdlWindow* window_;
};

// The services of the desktop game, installed in its world: the settings store on disk, physics, the
// animation library, the window's input and platform, and the stand-ins of the backends still to come. With
// a script, the scripted input plays it in place of the keyboard and mouse. Ends the world's scene before it
// withdraws them all, so that the scene's last hooks still find every service. Must go before its world and
// after its window.
class DesktopServices {
public:
    DesktopServices(World& world, SdlWindow& window, const std::filesystem::path& data_dir,
                    std::optional<InputScript> script, PointerCapture capture);
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;
    ~DesktopServices();

    // Null while a script plays.
    SdlInput* sdl_input() { return sdl_input_ ? &*sdl_input_ : nullptr; }
    InputLayer& input();

private:
    World& world_;
    SqliteSettingsStore store_;
    BulletPhysics physics_;
    AnimLibrary anim_;
    RecordingAudio audio_;  // stand-in until the OpenAL backend lands
    RecordingAdBroker ads_; // stand-in until the house-ad panel lands
    SdlPlatform platform_;
    RecordingGui gui_; // stand-in until the ImGui backend lands
    std::optional<SdlInput> sdl_input_;
    std::optional<ScriptedInput> scripted_input_;
    ScreenClear clear_;                    // stand-in until the 3D renderer lands
    std::vector<ServiceHandle> installed_; // after the backends: withdrawn before they go
};

} // namespace fieldops
