#include "app/desktop_services.hpp"

#include "app/pointer_pick.hpp"

#include "host/core/world.hpp"
#include "host/platform/sdl_window.hpp"

#include <SDL2/SDL.h>

namespace fieldops {

DesktopServices::DesktopServices(World& world, SdlWindow& window, const std::filesystem::path& data_dir,
                                 std::optional<InputScript> script, DesktopUse use)
    : world_(world), store_(settings_file(data_dir), world.log(), &world.trace()), meshes_(world.content().dir()),
      physics_(world), nav_(world, data_dir), anim_(world.content().dir()),
      audio_(world, use == DesktopUse::Play ? AudioOutput::Device : AudioOutput::Silent), platform_(world, window),
      textures_(world), renderer_(world, window.gl_api()), debug_shapes_(renderer_, window.gl_api()),
      gui_(world, window, gui_error_), gui_input_(world, &window) {
    if (!renderer_.ready()) world.log().runtime("the 3D view is off: " + renderer_.error());
    if (!gui_) world.log().runtime("the UI is off: " + gui_error_);
    if (use == DesktopUse::Play) house_ads_.emplace(world, gui_);
    else recorded_ads_.emplace(world);
    InputBindings bindings = InputBindings::load(world.content().dir(), data_dir, world.log());
    if (script) {
        scripted_input_.emplace(world, std::move(*script), std::move(bindings));
    } else {
        // A screenshot's hidden window never takes the desktop's pointer.
        sdl_input_.emplace(world, std::move(bindings), use == DesktopUse::Play ? window.handle() : nullptr);
    }
    // Input first: it is sampled before the other frame services' moments. The 3D picture is drawn before the
    // debug shapes go over it, and both before the UI draws over everything at its end of the frame.
    installed_.push_back(sdl_input_ ? world.install<InputLayer>(*sdl_input_)
                                    : world.install<InputLayer>(*scripted_input_));
    installed_.push_back(world.install<FrameService>(gui_input_));
    installed_.push_back(world.install<MeshLibrary>(meshes_));
    installed_.push_back(world.install<PhysicsService>(physics_));
    installed_.push_back(world.install<NavigationService>(nav_));
    installed_.push_back(world.install<GlTextures>(textures_));
    installed_.push_back(world.install<FrameService>(renderer_));
    installed_.push_back(world.install<DebugShapes>(debug_shapes_));
    installed_.push_back(world.install<Gui>(gui_));
    installed_.push_back(world.install<SettingsStore>(store_));
    installed_.push_back(world.install<AnimLibrary>(anim_));
    installed_.push_back(world.install<AudioService>(audio_));
    installed_.push_back(house_ads_ ? world.install<AdBroker>(*house_ads_) : world.install<AdBroker>(*recorded_ads_));
    installed_.push_back(world.install<Platform>(platform_));
}

DesktopServices::~DesktopServices() { world_.end_scene(); }

void DesktopServices::handle(const SDL_Event& event) {
    gui_input_.handle(event);
    if (!sdl_input_) return;
    sdl_input_->handle(event, gui_input_.wants_mouse());
    // A left click on the scene through a free pointer (not one the UI took, nor the look's captured one)
    // clicks the object under it, as a script's "pick" does.
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT && !gui_input_.wants_mouse() &&
        !sdl_input_->cursor_locked()) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(event.button.windowID), &width, &height);
        pick_at(world_, Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                ScreenSize{.width = width, .height = height});
    }
}

void DesktopServices::set_viewport(ScreenSize size) { renderer_.set_viewport(size); }

InputLayer& DesktopServices::input() {
    if (sdl_input_) return *sdl_input_;
    return *scripted_input_;
}

} // namespace fieldops
