#include "app/headless_services.hpp"

#include "host/core/world.hpp"

namespace fieldops {

HeadlessServices::HeadlessServices(World& world, const std::filesystem::path& data_dir, InputScript script)
    : world_(world), store_(settings_file(data_dir), world.log(), &world.trace()), physics_(world),
      anim_(world.content().dir()), audio_(world), ads_(world), platform_(world),
      input_(world, std::move(script), InputBindings::load(world.content().dir(), data_dir, world.log())) {
    world.provide<SettingsStore>(&store_);
    world.set_physics(&physics_);
    world.provide<PhysicsService>(&physics_);
    world.provide<AnimLibrary>(&anim_);
    world.provide<AudioService>(&audio_);
    world.provide<AdBroker>(&ads_);
    world.provide<Platform>(&platform_);
    world.provide<Gui>(&gui_);
    world.provide<InputLayer>(&input_);
    world.add_service(&input_); // input is sampled first in the frame
    world.add_service(&physics_);
    world.add_service(&gui_);
}

HeadlessServices::~HeadlessServices() {
    world_.end_scene();
    world_.remove_service(&gui_);
    world_.remove_service(&physics_);
    world_.remove_service(&input_);
    world_.set_physics(nullptr);
    world_.provide<PhysicsService>(nullptr);
    world_.provide<InputLayer>(nullptr);
    world_.provide<Gui>(nullptr);
    world_.provide<AnimLibrary>(nullptr);
    world_.provide<SettingsStore>(nullptr);
}

} // namespace fieldops
