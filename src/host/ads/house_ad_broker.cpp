#include "host/ads/house_ad_broker.hpp"

#include "host/core/world.hpp"
#include "host/platform/platform.hpp"
#include "host/ui/imgui_gui.hpp"

#include <imgui.h>

#include <algorithm>

namespace fieldops {

namespace {

// Sizes at 1280x720, px; the panel scales with the screen like the canvases.
constexpr float kButtonWidth = 360.0f;
constexpr float kButtonHeight = 56.0f;
constexpr float kButtonGap = 20.0f;
constexpr float kHeadlinePx = 48.0f;
constexpr float kLinePx = 26.0f;
constexpr float kButtonTextPx = 26.0f;
constexpr float kAtlasPx = 32.0f;      // the size ImguiGui bakes its faces at
constexpr float kHeadlineY = 0.28f;    // of the screen's height
constexpr float kLineY = 0.40f;        // of the screen's height
constexpr float kFirstButtonY = 0.52f; // of the screen's height
constexpr float kMinScale = 0.25f;     // a tiny window still gets buttons one can hit

const ImVec4 kBackdrop{0.04f, 0.06f, 0.05f, 1.0f};
const ImVec4 kHeadline{0.95f, 0.86f, 0.55f, 1.0f};
const ImVec4 kText{0.85f, 0.88f, 0.84f, 1.0f};

float scale_for(float w, float h) {
    return std::max(std::min(w / CanvasLayout::kDesignWidth, h / CanvasLayout::kDesignHeight), kMinScale);
}

void centred_text(const char* text, float y, float px, ImVec4 colour) {
    ImGui::SetWindowFontScale(px / kAtlasPx);
    const ImVec2 size = ImGui::CalcTextSize(text);
    ImGui::SetCursorPos({(ImGui::GetWindowWidth() - size.x) * 0.5f, y});
    ImGui::TextColored(colour, "%s", text);
    ImGui::SetWindowFontScale(1.0f);
}

bool button_at(const char* caption, Rect r, float text_scale) {
    ImGui::SetCursorScreenPos({r.x, r.y});
    ImGui::SetWindowFontScale(text_scale);
    const bool pressed = ImGui::Button(caption, {r.width, r.height});
    ImGui::SetWindowFontScale(1.0f);
    return pressed;
}

} // namespace

HouseAdBroker::Buttons HouseAdBroker::buttons(float screen_width, float screen_height) {
    const float s = scale_for(screen_width, screen_height);
    const float w = kButtonWidth * s;
    const float h = kButtonHeight * s;
    const float x = (screen_width - w) * 0.5f;
    const float y = screen_height * kFirstButtonY;
    return {.link = {x, y, w, h}, .close = {x, y + h + kButtonGap * s, w, h}};
}

HouseAdBroker::HouseAdBroker(World& world, ImguiGui& gui, Clock clock, double cap_seconds)
    : CappedAdBroker(world, std::move(clock), cap_seconds), gui_(&gui) {
    overlay_ = gui_->add_overlay([this] { draw_panel(); });
}

HouseAdBroker::~HouseAdBroker() { gui_->remove_overlay(overlay_); }

void HouseAdBroker::draw_panel() {
    if (!showing_) return;
    const ImGuiIO& io = ImGui::GetIO();
    const float w = io.DisplaySize.x;
    const float h = io.DisplaySize.y;
    const float s = scale_for(w, h);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::SetNextWindowFocus(); // in front of the game's layer, every frame it is up
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kBackdrop);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0}); // no margin the backdrop would miss
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##house_ad", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    centred_text("More games from the Field Ops team", h * kHeadlineY, kHeadlinePx * s, kHeadline);
    centred_text("New missions, free to try.", h * kLineY, kLinePx * s, kText);

    const Buttons b = buttons(w, h);
    const float text_scale = kButtonTextPx * s / kAtlasPx;
    bool close = false;
    if (button_at("More games", b.link, text_scale)) {
        if (Platform* platform = world().service<Platform>()) platform->open_address(kLinkKey);
        close = true;
    }
    if (button_at("Close", b.close, text_scale)) close = true;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) close = true;
    // Last, so the buttons above come first: the rest of the panel takes the clicks meant for the game.
    ImGui::SetCursorPos({0, 0});
    ImGui::InvisibleButton("##backdrop", {std::max(w, 1.0f), std::max(h, 1.0f)});
    ImGui::End();
    if (close) showing_ = false;
}

} // namespace fieldops
