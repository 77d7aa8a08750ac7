/*
 * Carries SDL events and per-frame facts into the UI library's IO state. Cursor, wheel, text and
 * keys are written there as each event arrives, while mouse buttons gather in held_ and pressed_
 * until begin_frame publishes them with the display size and frame time. The writes go to the
 * library's current context, so one must exist before the constructor, handle or begin_frame runs.
 * The two wants_ reads tell the game when the UI claims the mouse or keyboard, and they also work
 * without a context.
 */
#include "host/input/imgui_input.hpp"

#include "host/core/world.hpp"
#include "host/platform/sdl_window.hpp"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace fieldops {

namespace {

constexpr float kMinFrameTime = 1.0f / 1000.0f; // s: the library refuses a frame that took no time

// The library's navigation and editing keys, read as SDL scancodes in KeysDown.
struct KeyMapping {
    ImGuiKey key;
    SDL_Scancode scancode;
};
// The letters are there for the text shortcuts: select all, copy, paste, cut, redo and undo.
constexpr KeyMapping kKeyMap[] = {
    {.key = ImGuiKey_Tab, .scancode = SDL_SCANCODE_TAB},
    {.key = ImGuiKey_LeftArrow, .scancode = SDL_SCANCODE_LEFT},
    {.key = ImGuiKey_RightArrow, .scancode = SDL_SCANCODE_RIGHT},
    {.key = ImGuiKey_UpArrow, .scancode = SDL_SCANCODE_UP},
    {.key = ImGuiKey_DownArrow, .scancode = SDL_SCANCODE_DOWN},
    {.key = ImGuiKey_PageUp, .scancode = SDL_SCANCODE_PAGEUP},
    {.key = ImGuiKey_PageDown, .scancode = SDL_SCANCODE_PAGEDOWN},
    {.key = ImGuiKey_Home, .scancode = SDL_SCANCODE_HOME},
    {.key = ImGuiKey_End, .scancode = SDL_SCANCODE_END},
    {.key = ImGuiKey_Insert, .scancode = SDL_SCANCODE_INSERT},
    {.key = ImGuiKey_Delete, .scancode = SDL_SCANCODE_DELETE},
    {.key = ImGuiKey_Backspace, .scancode = SDL_SCANCODE_BACKSPACE},
    {.key = ImGuiKey_Space, .scancode = SDL_SCANCODE_SPACE},
    {.key = ImGuiKey_Enter, .scancode = SDL_SCANCODE_RETURN},
    {.key = ImGuiKey_Escape, .scancode = SDL_SCANCODE_ESCAPE},
    {.key = ImGuiKey_KeyPadEnter, .scancode = SDL_SCANCODE_KP_ENTER},
    {.key = ImGuiKey_A, .scancode = SDL_SCANCODE_A},
    {.key = ImGuiKey_C, .scancode = SDL_SCANCODE_C},
    {.key = ImGuiKey_V, .scancode = SDL_SCANCODE_V},
    {.key = ImGuiKey_X, .scancode = SDL_SCANCODE_X},
    {.key = ImGuiKey_Y, .scancode = SDL_SCANCODE_Y},
    {.key = ImGuiKey_Z, .scancode = SDL_SCANCODE_Z},
};

// SDL numbers its buttons from 1: left, middle, right, then the extras; the library's order is left, right,
// middle. -1 for a button it has no slot for.
int button_slot(Uint8 sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

} // namespace

ImguiInput::ImguiInput(World& world, const SdlWindow* window) : world_(&world), window_(window) {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "fieldops_sdl";
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // From here on the library finds a key by its scancode, the same index that handle() writes in
    // KeysDown.
    for (const KeyMapping& m : kKeyMap) io.KeyMap[m.key] = m.scancode;
}

void ImguiInput::set_display_size(int width, int height) {
    // At least 1 px each way; a width above 0 also tells begin_frame that a size was set.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void ImguiInput::handle(const SDL_Event& event) {
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        io.MousePos = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        const int slot = button_slot(event.button.button);
        // The cursor position above is kept even when the button has no slot.
        if (slot < 0) break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        held_[static_cast<std::size_t>(slot)] = down;
        // A release does not clear this, so a press survives until begin_frame has shown it.
        if (down) pressed_[static_cast<std::size_t>(slot)] = true;
        break;
    }
    case SDL_MOUSEWHEEL:
        // Added up, since several wheel events can arrive within one frame.
        io.MouseWheelH += static_cast<float>(event.wheel.x);
        io.MouseWheel += static_cast<float>(event.wheel.y);
        break;
    case SDL_TEXTINPUT: io.AddInputCharactersUTF8(event.text.text); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int scancode = event.key.keysym.scancode;
        // The scancode indexes a fixed array, so one outside it is dropped.
        if (scancode >= 0 && scancode < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[scancode] = event.type == SDL_KEYDOWN;
        // Each mask covers the left and the right key, so either one sets the modifier.
        const Uint16 mod = event.key.keysym.mod;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
        break;
    }
    case SDL_WINDOWEVENT:
        // The library reads -FLT_MAX as no mouse, so no widget stays hovered once the cursor is
        // outside.
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys released while another window had focus never come back as events.
            std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
            // pressed_ stays as it is, so a click made just before the focus went is still seen
            // for one frame.
            held_.fill(false);
        }
        break;
    default: break;
    }
}

void ImguiInput::begin_frame() {
    ImGuiIO& io = ImGui::GetIO();
    if (window_ != nullptr) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_->handle(), &w, &h);
        const ScreenSize drawable = window_->drawable_size();
        // Without a usable size the last one stays, and the divisions below never see a zero.
        if (w > 0 && h > 0) {
            io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
            // A window 1280 wide with a drawable 2560 wide gives a scale of 2: layout and cursor
            // stay in window units while drawing uses the full pixels.
            io.DisplayFramebufferScale = ImVec2(static_cast<float>(drawable.width) / static_cast<float>(w),
                                                static_cast<float>(drawable.height) / static_cast<float>(h));
        }
    } else if (width_ > 0) {
        io.DisplaySize = ImVec2(static_cast<float>(width_), static_cast<float>(height_));
    }
    io.DeltaTime = std::max(world_->clock().unscaled_frame_time(), kMinFrameTime);
    for (std::size_t b = 0; b < held_.size(); ++b) {
        // For a press and release between two frames, held_ is false and pressed_ true, so the
        // button reads down now; with pressed_ cleared it reads up in the next frame.
        io.MouseDown[b] = held_[b] || pressed_[b];
        pressed_[b] = false;
    }
}

bool ImguiInput::wants_mouse() const {
    if (ImGui::GetCurrentContext() == nullptr) return false;
    // Items are asked about, not windows, so the empty part of a window leaves the mouse to the
    // game. The active test keeps a slider drag with the UI after the cursor has slid off it.
    return ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
}

bool ImguiInput::wants_keyboard() const {
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantCaptureKeyboard;
}

} // namespace fieldops
