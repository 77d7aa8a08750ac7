#pragma once

#include "host/core/frame_service.hpp"
#include "host/ui/canvas_layout.hpp"
#include "host/ui/gui.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ImFont;
struct ImGuiContext;

namespace fieldops {

class Canvas;
class ImguiRenderer;
class PushButton;
class SdlWindow;
class Slider;
class World;

// The desktop backend of Gui: the scene's canvases and the components' immediate calls, drawn with the UI
// library over the 3D picture. It owns the library's context (one per process) and the renderer of its draw
// lists. Install it with world.install<Gui>(gui) after ImguiInput and after the 3D renderer.
//
// Its moments in the frame:
// - begin_frame: a new UI frame starts, and one screen-sized layer opens for everything below.
// - render: every active canvas is laid out (canvas_layout.hpp) and drawn, world-space ones first; a click
//   on a button or a drag of a slider is collected while drawing and delivered once all are drawn, through
//   PushButton::click() and Slider::drag_to(), so a click that changes the scene cannot pull a widget out
//   from under the walk.
// - the on_ui hooks that follow draw label() and horizontal_slider() at once, over the canvases.
// - end_frame (after the debug drawing and the frame's destructions): the overlays (the house-ad panel) are
//   drawn, the frame is finished and its lists are drawn over what the 3D renderer left in the framebuffer.
//
// A Picture's texture is drawn from the world's GlTextures, stretched over the picture's rect and tinted by its
// colour; a run without that service, or a texture that cannot be read, shows the colour alone.
//
// The desktop loop's part: make the gui, then ImguiInput and the HouseAdBroker; install the input, the 3D
// renderer and then the gui (so the 3D picture is in the framebuffer before end_frame draws over it); hand
// every SDL event to ImguiInput::handle, step the world, swap the window.
class ImguiGui final : public Gui, public FrameService {
public:
    using Gui::label;
    using Overlay = std::function<void()>; // draws a window of its own over everything, once a frame

    // Needs the window's GL context current. On failure (no shader), operator bool is false and error says why.
    ImguiGui(World& world, SdlWindow& window, std::string& error);
    ImguiGui(const ImguiGui&) = delete;
    ImguiGui& operator=(const ImguiGui&) = delete;
    ~ImguiGui() override;

    explicit operator bool() const;

    int screen_width() const override;
    int screen_height() const override;
    void label(Rect rect, std::string_view text, const TextStyle& style) override;
    float horizontal_slider(Rect rect, float value, float min, float max) override;

    // Returns an id for remove_overlay. Add and remove between frames.
    int add_overlay(Overlay overlay);
    void remove_overlay(int id);

    // What the canvases were laid out as this frame, in draw order (tests, tools).
    const std::vector<UiItem>& items() const { return items_; }
    ImguiRenderer& renderer() { return *renderer_; }

    void begin_frame() override;
    void render() override;
    void end_frame() override;

private:
    struct Drag {
        Slider* slider;
        float value;
    };
    void refresh_canvases();
    void lay_out_canvases();
    void draw_item(const UiItem& item);
    void draw_text(Rect rect, std::string_view text, float size, Color color, TextAlign align, TextVAlign vertical,
                   FontStyle style, float alpha);
    bool draw_slider(Rect rect, float& value, float lo, float hi, bool disabled);
    ImFont* font(FontStyle style) const;

    World* world_;
    SdlWindow* window_;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<ImguiRenderer> renderer_;
    std::array<ImFont*, 4> fonts_{}; // by FontStyle; null where the atlas has no face of its own for it
    bool in_frame_ = false;
    int immediate_sliders_ = 0; // this frame's, for their ids
    std::uint64_t canvases_revision_ = ~std::uint64_t{0};
    const void* canvases_scene_ = nullptr;
    std::vector<Canvas*> canvases_;
    std::vector<UiItem> items_;
    std::vector<PushButton*> clicks_;
    std::vector<Drag> drags_;
    Rect shield_;
    bool shielding_ = false;
    std::vector<std::pair<int, Overlay>> overlays_;
    int next_overlay_ = 1;
};

} // namespace fieldops
