#include "app/desktop_services.hpp"

#include "host/core/world.hpp"
#include "host/platform/sdl_window.hpp"

#include <GLES3/gl3.h>

namespace fieldops {

namespace {

// The clear colour: a pale evening sky, so that a frame with nothing drawn is told from a black failure.
constexpr GLfloat kSkyRed = 0.45f;
constexpr GLfloat kSkyGreen = 0.58f;
constexpr GLfloat kSkyBlue = 0.72f;
constexpr GLfloat kOpaque = 1.0f;

} // namespace

void ScreenClear::render() {
    const ScreenSize size = window_->drawable_size();
    glViewport(0, 0, size.width, size.height);
    glClearColor(kSkyRed, kSkyGreen, kSkyBlue, kOpaque);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

DesktopServices::DesktopServices(World& world, SdlWindow& window, const std::filesystem::path& data_dir,
                                 std::optional<InputScript> script, PointerCapture capture)
    : world_(world), store_(settings_file(data_dir), world.log(), &world.trace()), physics_(world),
      anim_(world.content().dir()), audio_(world), ads_(world), platform_(world, window), clear_(window) {
    InputBindings bindings = InputBindings::load(world.content().dir(), data_dir, world.log());
    if (script) {
        scripted_input_.emplace(world, std::move(*script), std::move(bindings));
    } else {
        sdl_input_.emplace(world, std::move(bindings), capture == PointerCapture::Window ? window.handle() : nullptr);
    }
    // Input first: it is sampled before the other frame services' moments.
    installed_.push_back(sdl_input_ ? world.install<InputLayer>(*sdl_input_)
                                    : world.install<InputLayer>(*scripted_input_));
    installed_.push_back(world.install<PhysicsService>(physics_));
    installed_.push_back(world.install<Gui>(gui_));
    installed_.push_back(world.install<SettingsStore>(store_));
    installed_.push_back(world.install<AnimLibrary>(anim_));
    installed_.push_back(world.install<AudioService>(audio_));
    installed_.push_back(world.install<AdBroker>(ads_));
    installed_.push_back(world.install<Platform>(platform_));
    installed_.push_back(world.install<FrameService>(clear_));
}

DesktopServices::~DesktopServices() { world_.end_scene(); }

InputLayer& DesktopServices::input() {
    if (sdl_input_) return *sdl_input_;
    return *scripted_input_;
}

} // namespace fieldops
