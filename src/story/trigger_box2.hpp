#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/ui/text_style.hpp"

#include <cstdint>
#include <string>

namespace fieldops {

// A story trigger volume: an accepted entry plays a sound, shows a subtitle for a while, sends a message,
// cross-fades a clip, spawns a copy and switches an object, in that order. It fires triggerCount times; the
// entry after the last one, or any entry it does not accept, removes it.
class TriggerBox2 final : public Component {
public:
    static constexpr const char* k_no_subtitle = "Subtitle text here..."; // the text that shows nothing

    SceneObject* animationTarget = nullptr;
    float audioVolume = 0.0f; // scale of the sound's volume
    bool isEnabled = false;   // the active flag targetSceneObject gets
    SceneObject* messageTarget = nullptr;
    std::string playAnimation;
    SoundRef playAudio;
    std::string sendMessage;
    std::string showText = k_no_subtitle;
    SceneObject* spawnSceneObject = nullptr;
    Vec3 spawnPosition{0.0f};
    SceneObject* targetSceneObject = nullptr;
    Color textColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::string textFont; // empty: the UI's own face
    FontStyle textFontStyle = FontStyle::Normal;
    std::int32_t textSize = 18; // px
    float textTime = 0.0f;      // s the subtitle shows
    std::string triggerByTag1 = "Player";
    std::string triggerByTag2;
    std::int32_t triggerCount = 1; // firings left
    Color triggerboxColor{0.0f, 0.0f, 0.0f, 0.0f};

    // The subtitle's rectangle on a screen of this size: centred, its bottom on the screen's bottom edge.
    static Rect subtitle_rect(int screen_width, int screen_height);

    static constexpr float k_cross_fade = 0.3f;        // s
    static constexpr float k_subtitle_width = 200.0f;  // px
    static constexpr float k_subtitle_height = 100.0f; // px

    static void describe(ClassInfo<TriggerBox2>& c);

protected:
    void on_create() override;
    void on_trigger_enter(Component& other) override;
    void on_ui() override;
    void on_debug_draw() override;

private:
    void fire();
    Routine textCount();

    bool gotext = false;  // the subtitle shows
    bool onetime = false; // carried for the content
    Vec3 last{0.0f};      // carried for the content
    TextStyle style_;     // from the text fields at creation; later changes do not reach it
};

} // namespace fieldops
