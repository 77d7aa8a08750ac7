#pragma once

#include "host/ads/recording_ad_broker.hpp"
#include "host/anim/anim_library.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/core/service_handle.hpp"
#include "host/input/scripted_input.hpp"
#include "host/mesh/mesh_library.hpp"
#include "host/nav/recast_navigation.hpp"
#include "host/physics/bullet_physics.hpp"
#include "host/platform/recording_platform.hpp"
#include "host/render/recording_debug_shapes.hpp"
#include "host/store/sqlite_settings_store.hpp"
#include "host/ui/recording_gui.hpp"

#include <filesystem>
#include <vector>

namespace fieldops {

class World;

// The services of a headless run, installed in its world: the settings store on disk and the recording
// backends of everything a player would see or hear. Ends the world's scene before it withdraws them all,
// so that the scene's last hooks still find every service. Must go before its world.
class HeadlessServices {
public:
    // screen: what the platform and the immediate-mode UI report as the screen.
    HeadlessServices(World& world, const std::filesystem::path& data_dir, InputScript script, ScreenSize screen = {});
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;
    ~HeadlessServices();

    SqliteSettingsStore& store() { return store_; }
    ScriptedInput& input() { return input_; }
    // What the last frame's debug drawing drew, when the world's debug drawing is on.
    const RecordingDebugShapes& debug_shapes() const { return debug_shapes_; }

private:
    World& world_;
    SqliteSettingsStore store_;
    MeshLibrary meshes_;
    BulletPhysics physics_;
    RecastNavigation nav_; // after physics: it builds its mesh from the physics geometry
    AnimLibrary anim_;
    RecordingAudio audio_;
    RecordingAdBroker ads_;
    RecordingPlatform platform_;
    RecordingGui gui_;
    RecordingDebugShapes debug_shapes_;
    ScriptedInput input_;
    std::vector<ServiceHandle> installed_; // after the backends: withdrawn before they go
};

} // namespace fieldops
