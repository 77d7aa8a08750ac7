/*
 * Owns the backends of a headless run and lends them to the world for the run's length. The
 * constructor installs each one under the service type the world is asked for, and keeps the
 * returned handles in installed_. Members are built in the order the class declares them, not the
 * order of the initializer list.
 */
#include "app/headless_services.hpp"

#include "host/core/world.hpp"

namespace fieldops {

HeadlessServices::HeadlessServices(World& world, const std::filesystem::path& data_dir, InputScript script,
                                   ScreenSize screen)
    : world_(world), store_(settings_file(data_dir), world.log(), &world.trace()), meshes_(world.content().dir()),
      physics_(world), nav_(world, data_dir), anim_(world.content().dir()), audio_(world), ads_(world),
      platform_(world, screen),
      input_(world, std::move(script), InputBindings::load(world.content().dir(), data_dir, world.log())) {
    // gui_ is default-constructed, so it is given here the size that platform_ got in its
    // constructor.
    gui_.set_screen_size(screen.width, screen.height);
    // Input first: it is sampled before the other frame services' moments.
    installed_.push_back(world.install<InputLayer>(input_));
    installed_.push_back(world.install<PhysicsService>(physics_));
    installed_.push_back(world.install<NavigationService>(nav_));
    installed_.push_back(world.install<Gui>(gui_));
    installed_.push_back(world.install<DebugShapes>(debug_shapes_));
    installed_.push_back(world.install<SettingsStore>(store_));
    installed_.push_back(world.install<AnimLibrary>(anim_));
    installed_.push_back(world.install<MeshLibrary>(meshes_));
    installed_.push_back(world.install<AudioService>(audio_));
    installed_.push_back(world.install<AdBroker>(ads_));
    installed_.push_back(world.install<Platform>(platform_));
}

// A destructor's body runs before its members go, so the scene ends while the handles in
// installed_ still exist.
HeadlessServices::~HeadlessServices() { world_.end_scene(); }

} // namespace fieldops
