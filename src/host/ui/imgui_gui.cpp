#include "host/ui/imgui_gui.hpp"

#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/platform/sdl_window.hpp"
#include "host/render/camera.hpp"
#include "host/render/gl_textures.hpp"
#include "host/render/imgui_renderer.hpp"
#include "host/ui/canvas.hpp"
#include "host/ui/label.hpp"
#include "host/ui/picture.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"

#include <imgui.h>

#include <glm/vec4.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace fieldops {

namespace {

constexpr float kAtlasFontPx = 32.0f;       // px the faces are baked at: large text scales down better than up
constexpr std::size_t kExpectedItems = 256; // a busy HUD's widgets; the lists grow past it once if need be
constexpr std::size_t kExpectedClicks = 8;  // per frame
constexpr std::size_t kExpectedCanvases = 16;
constexpr float kFauxBoldOffsetPerPx = 1.0f / 24.0f; // px of offset per px of text, for a face without bold
constexpr float kMinFauxBoldOffset = 1.0f;           // px
constexpr float kButtonRounding = 6.0f;              // px
constexpr float kButtonBorder = 1.5f;                // px
constexpr float kSliderTextShare = 0.6f;             // of a slider's height, for the value written on it
constexpr float kLockIconShare = 0.5f;               // of a button's height
constexpr float kLockInsetShare = 0.35f;             // of a button's height, from its right edge
constexpr float kDisabledTint = 0.45f;               // alpha of a locked button's caption
constexpr float kWorldCanvasDistance = 5.0f;         // m: a world-space canvas this far away shows at screen scale
constexpr float kWorldCanvasAreaShare = 0.5f;        // of the design screen, the box it is centred in
constexpr float kPi = 3.14159265f;
constexpr float kMinWorldScale = 0.05f; // smaller than this it is a speck: not drawn

// The colours of buttons, as the game's menus wear them.
constexpr Color kButtonFace{0.16f, 0.22f, 0.18f, 0.92f};
constexpr Color kButtonHover{0.24f, 0.34f, 0.27f, 0.96f};
constexpr Color kButtonHeld{0.11f, 0.16f, 0.13f, 1.0f};
constexpr Color kButtonEdge{0.62f, 0.74f, 0.58f, 0.9f};
constexpr Color kLockedFace{0.14f, 0.14f, 0.14f, 0.75f};
constexpr Color kLockedEdge{0.40f, 0.40f, 0.40f, 0.7f};
constexpr Color kLockColor{0.78f, 0.72f, 0.52f, 0.95f};

// The faces of the default font, where the system has them; a style without its own face is drawn with the
// regular one (bold as a double draw).
struct FontFace {
    FontStyle style;
    const char* file;
};
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr FontFace kFaces[] = {
    {.style = FontStyle::Normal, .file = "DejaVuSans.ttf"},
    {.style = FontStyle::Bold, .file = "DejaVuSans-Bold.ttf"},
    {.style = FontStyle::Italic, .file = "DejaVuSans-Oblique.ttf"},
    {.style = FontStyle::BoldAndItalic, .file = "DejaVuSans-BoldOblique.ttf"},
};

bool has_bold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }

ImVec4 to_vec4(Color c) { return {c.r, c.g, c.b, c.a}; }
// The library's texture ids are pointers; ours carry GL texture names, as the UI renderer reads them.
ImTextureID texture_id(GLuint texture) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)); // NOLINT(performance-no-int-to-ptr)
}

ImU32 rgba(Color c, float alpha = 1.0f) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a * alpha}); }
ImVec2 min_of(Rect r) { return {r.x, r.y}; }
ImVec2 max_of(Rect r) { return {r.x + r.width, r.y + r.height}; }

// A padlock's proportions, as shares of its height.
constexpr float kLockBodyWidth = 0.8f;
constexpr float kLockBodyHeight = 0.55f;
constexpr float kLockBodyTop = 0.45f; // from the top of the icon to the top of the body
constexpr float kLockShackleRadius = 0.26f;
constexpr float kLockStroke = 0.12f;
constexpr float kLockCorner = 0.08f;
constexpr float kMinLockStroke = 1.0f; // px

// A padlock: a shackle over a body, centred on c, size px tall.
void draw_padlock(ImDrawList& dl, ImVec2 c, float size, ImU32 color) {
    const float half_w = size * kLockBodyWidth * 0.5f;
    const float body_top = c.y - size * 0.5f + size * kLockBodyTop;
    dl.PathArcTo({c.x, body_top}, size * kLockShackleRadius, kPi, 2.0f * kPi);
    dl.PathStroke(color, 0, std::max(size * kLockStroke, kMinLockStroke));
    dl.AddRectFilled({c.x - half_w, body_top}, {c.x + half_w, body_top + size * kLockBodyHeight}, color,
                     size * kLockCorner);
}

// The padlock a locked button shows, at its right end.
void draw_padlock_on(ImDrawList& dl, Rect button) {
    draw_padlock(dl, {button.x + button.width - button.height * kLockInsetShare, button.y + button.height * 0.5f},
                 button.height * kLockIconShare, rgba(kLockColor));
}

} // namespace

ImguiGui::ImguiGui(World& world, SdlWindow& window, std::string& error) : world_(&world), window_(&window) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no file of window places next to the game
    io.LogFilename = nullptr;
    io.BackendRendererName = "fieldops_gl";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

    for (const FontFace& face : kFaces) {
        const std::filesystem::path file = std::filesystem::path(kFontDir) / face.file;
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        fonts_[static_cast<std::size_t>(face.style)] = io.Fonts->AddFontFromFileTTF(file.c_str(), kAtlasFontPx);
    }
    if (fonts_[static_cast<std::size_t>(FontStyle::Normal)] == nullptr) {
        ImFontConfig config;
        config.SizePixels = kAtlasFontPx;
        fonts_[static_cast<std::size_t>(FontStyle::Normal)] = io.Fonts->AddFontDefault(&config);
    }
    io.FontDefault = fonts_[static_cast<std::size_t>(FontStyle::Normal)];

    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.FrameRounding = kButtonRounding;
    style.GrabRounding = kButtonRounding;
    style.Colors[ImGuiCol_FrameBg] = to_vec4(kButtonFace);
    style.Colors[ImGuiCol_FrameBgHovered] = to_vec4(kButtonHover);
    style.Colors[ImGuiCol_FrameBgActive] = to_vec4(kButtonHeld);
    style.Colors[ImGuiCol_Button] = to_vec4(kButtonFace);
    style.Colors[ImGuiCol_ButtonHovered] = to_vec4(kButtonHover);
    style.Colors[ImGuiCol_ButtonActive] = to_vec4(kButtonHeld);
    style.Colors[ImGuiCol_Border] = to_vec4(kButtonEdge);
    style.FrameBorderSize = kButtonBorder;
    style.Colors[ImGuiCol_SliderGrab] = to_vec4(kButtonEdge);
    style.Colors[ImGuiCol_SliderGrabActive] = to_vec4(kLockColor);

    renderer_ = std::make_unique<ImguiRenderer>(window.gl_api(), error);
    // Without a renderer the frames still run (nothing is drawn), and a frame needs its atlas built.
    if (*renderer_) renderer_->build_font_texture(*io.Fonts);
    else io.Fonts->Build();

    canvases_.reserve(kExpectedCanvases);
    items_.reserve(kExpectedItems);
    clicks_.reserve(kExpectedClicks);
    drags_.reserve(kExpectedClicks);
}

ImguiGui::~ImguiGui() {
    ImGui::SetCurrentContext(context_);
    if (in_frame_) {
        ImGui::End(); // the layer
        ImGui::EndFrame();
    }
    renderer_.reset();
    ImGui::DestroyContext(context_);
}

ImguiGui::operator bool() const { return renderer_ && static_cast<bool>(*renderer_); }

int ImguiGui::screen_width() const {
    const float w = ImGui::GetIO().DisplaySize.x;
    return w > 0 ? static_cast<int>(w) : window_->drawable_size().width;
}

int ImguiGui::screen_height() const {
    const float h = ImGui::GetIO().DisplaySize.y;
    return h > 0 ? static_cast<int>(h) : window_->drawable_size().height;
}

int ImguiGui::add_overlay(Overlay overlay) {
    overlays_.emplace_back(next_overlay_, std::move(overlay));
    return next_overlay_++;
}

void ImguiGui::remove_overlay(int id) {
    std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

ImFont* ImguiGui::font(FontStyle style) const {
    ImFont* f = fonts_[static_cast<std::size_t>(style)];
    if (f == nullptr && style == FontStyle::BoldAndItalic) f = fonts_[static_cast<std::size_t>(FontStyle::Italic)];
    return f != nullptr ? f : fonts_[static_cast<std::size_t>(FontStyle::Normal)];
}

void ImguiGui::begin_frame() {
    ImGuiIO& io = ImGui::GetIO();
    if (io.DisplaySize.x <= 0 || io.DisplaySize.y <= 0) {
        // Nobody fed the display this frame (a run without ImguiInput): the framebuffer is the screen. It is
        // cleared at the end of each frame, so this follows the window as it is resized.
        const ScreenSize size = window_->drawable_size();
        io.DisplaySize = ImVec2(static_cast<float>(size.width), static_cast<float>(size.height));
    }
    ImGui::NewFrame();
    in_frame_ = true;
    immediate_sliders_ = 0;
    shielding_ = false;

    // The layer every canvas and immediate call draws into: the whole screen, no frame, no background, never
    // in front of an overlay's window.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##fieldops_layer", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(2);
    // The keyboard steers the layer's widgets whenever no overlay has it.
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow)) ImGui::SetWindowFocus();
}

void ImguiGui::refresh_canvases() {
    const Scene* scene = world_->scene();
    if (scene == canvases_scene_ && world_->structure_revision() == canvases_revision_) return;
    canvases_scene_ = scene;
    canvases_revision_ = world_->structure_revision();
    canvases_.clear();
    if (scene == nullptr) return;
    for (const auto& o : scene->objects()) {
        if (o->is_template()) continue;
        Canvas* c = o->get_component<Canvas>();
        // A canvas inside another is part of that one's layout.
        if (c == nullptr || (o->parent() != nullptr && o->parent()->get_component_in_parent<Canvas>() != nullptr))
            continue;
        canvases_.push_back(c);
    }
}

void ImguiGui::lay_out_canvases() {
    items_.clear();
    const auto w = static_cast<float>(screen_width());
    const auto h = static_cast<float>(screen_height());
    if (w <= 0 || h <= 0) return; // a minimised window: nothing to place anything on
    const float screen_scale = CanvasLayout::screen_scale(w, h);
    const Camera* camera = main_camera(*world_);
    // World-space canvases first: the screen's own lie over them.
    for (Canvas* c : canvases_) {
        if (!c->worldSpace || camera == nullptr || !c->owner().active_in_hierarchy() || !c->enabled()) continue;
        const Transform& placed = c->owner().transform();
        const Vec3 p = placed.position();
        const glm::vec4 clip = camera->projection_matrix(w / h) * camera->view_matrix() * glm::vec4(p, 1.0f);
        if (clip.w <= camera->near) continue; // behind the camera
        // The object's own scale sizes the canvas as it would a model: a bar scaled to a fifth across is a fifth
        // as wide, and its contents shrink with its narrower side.
        const Vec3 own = glm::abs(placed.lossy_scale());
        const float distance_scale = screen_scale * kWorldCanvasDistance / clip.w;
        const float scale = distance_scale * std::min(own.x, own.y);
        if (scale < kMinWorldScale) continue;
        const float sx = (clip.x / clip.w * 0.5f + 0.5f) * w;
        const float sy = (0.5f - clip.y / clip.w * 0.5f) * h;
        const float bw = CanvasLayout::kDesignWidth * kWorldCanvasAreaShare * distance_scale * own.x;
        const float bh = CanvasLayout::kDesignHeight * kWorldCanvasAreaShare * distance_scale * own.y;
        CanvasLayout::lay_out(*c, {.area = {sx - bw * 0.5f, sy - bh * 0.5f, bw, bh}, .scale = scale}, items_);
    }
    for (Canvas* c : canvases_) {
        if (c->worldSpace || !c->owner().active_in_hierarchy() || !c->enabled()) continue;
        CanvasLayout::lay_out(*c, {.area = {0, 0, w, h}, .scale = screen_scale}, items_);
    }
    if (const UiItem* top = CanvasLayout::shield(items_)) {
        shield_ = top->rect;
        shielding_ = true;
    }
}

void ImguiGui::render() {
    if (!in_frame_) return;
    refresh_canvases();
    lay_out_canvases();
    for (const UiItem& item : items_) draw_item(item);
    // Delivered after the walk: a click may load a scene, make objects or move the canvas itself.
    for (PushButton* b : clicks_) b->click();
    for (const Drag& d : drags_) d.slider->drag_to(d.value);
    clicks_.clear();
    drags_.clear();
}

void ImguiGui::draw_text(Rect rect, std::string_view text, float size, Color color, TextAlign align,
                         TextVAlign vertical, FontStyle style, float alpha) {
    if (text.empty() || size <= 0) return;
    ImFont* f = font(style);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const ImVec2 extent = f->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
    float x = rect.x;
    if (align == TextAlign::Center) x += (rect.width - extent.x) * 0.5f;
    else if (align == TextAlign::Right) x += rect.width - extent.x;
    float y = rect.y;
    if (vertical == TextVAlign::Middle) y += (rect.height - extent.y) * 0.5f;
    else if (vertical == TextVAlign::Bottom) y += rect.height - extent.y;
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ImU32 col = rgba(color, alpha);
    dl.AddText(f, size, {x, y}, col, begin, end);
    if (has_bold(style) && fonts_[static_cast<std::size_t>(style)] == nullptr) {
        const float offset = std::max(size * kFauxBoldOffsetPerPx, kMinFauxBoldOffset);
        dl.AddText(f, size, {x + offset, y}, col, begin, end);
    }
}

bool ImguiGui::draw_slider(Rect rect, float& value, float lo, float hi, bool disabled) {
    const float text_px = std::max(rect.height * kSliderTextShare, 1.0f);
    ImGui::SetWindowFontScale(text_px / kAtlasFontPx);
    const float pad = std::max((rect.height - ImGui::GetFontSize()) * 0.5f, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pad, pad));
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, rect.height * kSliderTextShare);
    ImGui::SetCursorScreenPos(min_of(rect));
    ImGui::SetNextItemWidth(std::max(rect.width, 1.0f));
    ImGui::BeginDisabled(disabled);
    const bool changed = ImGui::SliderFloat("##slider", &value, lo, hi, "%.2f");
    ImGui::EndDisabled();
    ImGui::PopStyleVar(2);
    ImGui::SetWindowFontScale(1.0f);
    return changed;
}

void ImguiGui::draw_item(const UiItem& item) {
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const Rect r = item.rect;
    switch (item.kind) {
    case UiItem::Kind::Fill: {
        // The picture's texture tinted by its colour; without one (or one that cannot be read), the colour alone.
        const bool on_button = item.button != nullptr;
        const Picture& picture = *item.picture;
        const float rounding = on_button ? kButtonRounding : 0.0f;
        GlTextures* textures = picture.texture ? world_->service<GlTextures>() : nullptr;
        const GLuint image = textures != nullptr ? textures->texture(picture.texture.name) : 0;
        if (picture.color.a > 0 && image != 0)
            dl.AddImageRounded(texture_id(image), min_of(r), max_of(r), ImVec2(0, 0), ImVec2(1, 1), rgba(picture.color),
                               rounding);
        else if (picture.color.a > 0) dl.AddRectFilled(min_of(r), max_of(r), rgba(picture.color), rounding);
        // A locked button's lock picture is what the padlock sits on.
        if (on_button && !item.button->interactable) draw_padlock_on(dl, r);
        break;
    }
    case UiItem::Kind::Text: {
        const Label& l = *item.label;
        draw_text(r, l.text, item.font_size, l.color, l.align, TextVAlign::Middle, l.fontStyle, 1.0f);
        break;
    }
    case UiItem::Kind::Button: {
        PushButton& b = *item.button;
        const bool locked = !b.interactable;
        ImGui::PushID(&b);
        ImGui::SetCursorScreenPos(min_of(r));
        // A shielded button is drawn as it is but cannot be reached; a locked one looks it.
        if (!locked) ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
        ImGui::BeginDisabled(locked || item.shielded);
        const bool pressed = ImGui::InvisibleButton("##button", {std::max(r.width, 1.0f), std::max(r.height, 1.0f)});
        // The keyboard's choice shows as the mouse's would, while the keyboard is steering.
        const bool hovered = ImGui::IsItemHovered() || (ImGui::IsItemFocused() && ImGui::GetIO().NavVisible);
        const bool held = ImGui::IsItemActive();
        ImGui::EndDisabled();
        if (!locked) ImGui::PopStyleVar();
        ImGui::PopID();
        if (pressed) clicks_.push_back(&b);

        const Picture* face = b.owner().get_component<Picture>();
        Color fill = locked ? kLockedFace : held ? kButtonHeld : hovered ? kButtonHover : kButtonFace;
        if (face != nullptr && face->enabled() && !locked && !hovered && !held) fill = face->color;
        dl.AddRectFilled(min_of(r), max_of(r), rgba(fill), kButtonRounding);
        dl.AddRect(min_of(r), max_of(r), rgba(locked ? kLockedEdge : kButtonEdge), kButtonRounding, 0, kButtonBorder);
        if (item.label != nullptr) {
            const Label& l = *item.label;
            draw_text(r, l.text, item.font_size, l.color, TextAlign::Center, TextVAlign::Middle, l.fontStyle,
                      locked ? kDisabledTint : 1.0f);
        }
        if (locked && !item.covered) draw_padlock_on(dl, r);
        break;
    }
    case UiItem::Kind::Slider: {
        Slider& s = *item.slider;
        ImGui::PushID(&s);
        float v = s.value;
        const float lo = std::min(s.minValue, s.maxValue);
        const float hi = std::max(s.minValue, s.maxValue);
        if (draw_slider(r, v, lo, hi, item.shielded)) drags_.push_back({.slider = &s, .value = v});
        ImGui::PopID();
        break;
    }
    }
}

void ImguiGui::label(Rect rect, std::string_view text, const TextStyle& style) {
    if (!in_frame_) return;
    draw_text(rect, text, static_cast<float>(style.size), style.color, style.align, style.vertical, style.font_style,
              1.0f);
}

float ImguiGui::horizontal_slider(Rect rect, float value, float min, float max) {
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    value = std::isnan(value) ? lo : std::clamp(value, lo, hi);
    if (!in_frame_) return value;
    ImGui::PushID(immediate_sliders_++);
    draw_slider(rect, value, lo, hi, false);
    ImGui::PopID();
    return std::clamp(value, lo, hi);
}

void ImguiGui::end_frame() {
    drop_untaken_drags();
    if (!in_frame_) return;
    // Last in the layer, so every widget drawn over the cover is reached first.
    if (shielding_) {
        ImGui::SetCursorScreenPos(min_of(shield_));
        ImGui::InvisibleButton("##shield", {std::max(shield_.width, 1.0f), std::max(shield_.height, 1.0f)});
    }
    ImGui::End();
    for (auto& [id, overlay] : overlays_) overlay();
    ImGui::Render();
    in_frame_ = false;
    if (*renderer_) renderer_->draw(*ImGui::GetDrawData(), window_->drawable_size());
    ImGui::GetIO().DisplaySize = ImVec2(0, 0); // fed again before the next frame
}

} // namespace fieldops
