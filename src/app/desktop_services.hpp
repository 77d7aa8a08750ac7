#pragma once

#include "host/ads/house_ad_broker.hpp"
#include "host/ads/recording_ad_broker.hpp"
#include "host/anim/anim_library.hpp"
#include "host/audio/openal_audio.hpp"
#include "host/core/service_handle.hpp"
#include "host/input/imgui_input.hpp"
#include "host/input/scripted_input.hpp"
#include "host/input/sdl_input.hpp"
#include "host/mesh/mesh_library.hpp"
#include "host/nav/recast_navigation.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/platform/sdl_platform.hpp"
#include "host/render/gl_debug_shapes.hpp"
#include "host/render/gl_renderer.hpp"
#include "host/render/gl_textures.hpp"
#include "host/store/sqlite_settings_store.hpp"
#include "host/ui/imgui_gui.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fieldops {

class SdlWindow;
class World;

// What a desktop run is for: a player's session, or a picture of a run that nobody watches or hears.
enum class DesktopUse { Play, Screenshot };

// The services of the desktop game, installed in its world: the settings store on disk, physics, meshes, the
// animation library, the window's input and platform, the textures, the 3D renderer with its debug shapes, the UI,
// sound on the device and the house-ad panel (a screenshot records its ad requests instead, so that the picture shows
// the game, and plays no sound). With a script, the scripted input plays it in place of the keyboard and
// mouse. Ends the world's scene before it withdraws them all, so that the scene's last hooks still find every
// service. Must go before its world and after its window; needs the window's GL context current.
class DesktopServices {
public:
    DesktopServices(World& world, SdlWindow& window, const std::filesystem::path& data_dir,
                    std::optional<InputScript> script, DesktopUse use);
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;
    ~DesktopServices();

    // Hands one window event to the UI and then to the game's input, which leaves alone a click the UI took.
    void handle(const SDL_Event& event);
    // The framebuffer's size, for the frame about to be drawn.
    void set_viewport(ScreenSize size);

    InputLayer& input();

private:
    World& world_;
    SqliteSettingsStore store_;
    MeshLibrary meshes_;
    BulletPhysics physics_;
    RecastNavigation nav_; // after physics: it builds its mesh from the physics geometry
    AnimLibrary anim_;
    OpenAlAudio audio_;
    SdlPlatform platform_;
    GlTextures textures_; // the sky's and the UI's pictures
    GlRenderer renderer_;
    GlDebugShapes debug_shapes_;
    std::string gui_error_;
    ImguiGui gui_;
    ImguiInput gui_input_;                          // after the gui, which owns the UI library's context
    std::optional<HouseAdBroker> house_ads_;        // a player's run
    std::optional<RecordingAdBroker> recorded_ads_; // a screenshot's
    std::optional<SdlInput> sdl_input_;
    std::optional<ScriptedInput> scripted_input_;
    std::vector<ServiceHandle> installed_; // after the backends: withdrawn before they go
};

} // namespace fieldops
