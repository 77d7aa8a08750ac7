#pragma once

#include "host/anim/motion_playback.hpp"
#include "host/core/reflection.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

// Plays named clips (content/anims/NAME.json each) on this object, one at a time or cross-fading from one to
// the next. During a fade the clip with the larger weight drives the tracks; the new clip's events fire.
class ClipPlayer final : public AnimComponent {
public:
    std::vector<AnimRef> clips;
    bool playOnStart = true;

    static constexpr float kCrossFadeSeconds = 0.3f; // s, for CrossFade from content

    static void describe(ClassInfo<ClipPlayer>& c);

    // Starts the named clip from its beginning and stops the others; an unknown name is reported once.
    void play(std::string_view name);
    // The named clip becomes the current one at once, its weight rising from 0 to 1 over seconds.
    void cross_fade(std::string_view name, float seconds);
    // Fields keep the values they had.
    void stop();
    // The current clip, until a clip that does not loop reaches its end.
    bool is_playing(std::string_view name) const;
    bool is_playing() const;
    std::vector<std::string> clip_names() const; // the clips that loaded, in list order

    void Play(const std::string& name) { play(name); }
    void CrossFade(const std::string& name) { cross_fade(name, kCrossFadeSeconds); }
    void Stop() { stop(); }

protected:
    void on_create() override;
    void on_start() override;
    void late_update() override;

private:
    struct Channel {
        MotionPlayback playback;
        float weight = 0.0f; // 0 to 1
    };
    const Motion* find(std::string_view name) const;

    std::vector<const Motion*> loaded_;
    Channel current_;
    Channel fading_;         // the clip fading out, while a cross-fade lasts
    float fade_rate_ = 0.0f; // weight per second
};

} // namespace fieldops
