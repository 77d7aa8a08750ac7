/*
 * Plays clips on an object, with one current channel and, during a cross-fade, the outgoing one.
 * Creation loads the clips, the operations switch channels, and late_update advances them each
 * frame. Values are not blended: the channel with more weight writes the tracks.
 */
#include "host/anim/clip_player.hpp"

#include "host/anim/anim_library.hpp"
#include "host/core/format.hpp"
#include "host/core/world.hpp"

#include <algorithm>

namespace fieldops {

void ClipPlayer::describe(ClassInfo<ClipPlayer>& c) {
    c.field("clips", &ClipPlayer::clips)
        .field("playOnStart", &ClipPlayer::playOnStart)
        .op("Play", &ClipPlayer::Play)
        .op("CrossFade", &ClipPlayer::CrossFade)
        .op("Stop", &ClipPlayer::Stop);
}

void ClipPlayer::on_create() {
    AnimLibrary& library = AnimLibrary::of(world());
    // Clips that fail to load are left out, so playOnStart takes the first one that loaded. The
    // library owns them.
    for (const AnimRef& ref : clips)
        if (!ref.empty())
            if (const Motion* clip = library.clip(ref.name, world().log())) loaded_.push_back(clip);
}

void ClipPlayer::on_start() {
    if (playOnStart && !loaded_.empty()) play(loaded_.front()->name);
}

const Motion* ClipPlayer::find(std::string_view name) const {
    for (const Motion* clip : loaded_)
        if (clip->name == name) return clip;
    report_once("no clip " + quoted_text(name));
    return nullptr;
}

void ClipPlayer::play(std::string_view name) {
    const Motion* clip = find(name);
    // An unknown name leaves the current clip and fade untouched.
    if (clip == nullptr) return;
    fading_ = Channel{};
    fade_rate_ = 0.0f;
    current_.weight = 1.0f;
    current_.playback.start(*clip, *this);
}

void ClipPlayer::cross_fade(std::string_view name, float seconds) {
    const Motion* clip = find(name);
    if (clip == nullptr) return;
    if (current_.playback.motion() == clip && !current_.playback.finished()) return; // already on its way
    // Written as a negation so that NaN also cuts straight to the clip, as zero does, instead of
    // reaching the division.
    if (current_.playback.motion() == nullptr || !(seconds > 0.0f)) {
        play(name);
        return;
    }
    fading_ = std::move(current_);
    current_ = Channel{};
    fade_rate_ = 1.0f / seconds;
    // Only events run at the start, because the outgoing clip still drives the tracks.
    current_.playback.start(*clip, *this, MotionPlayback::kEvents);
}

void ClipPlayer::stop() {
    current_ = Channel{};
    fading_ = Channel{};
    fade_rate_ = 0.0f;
}

bool ClipPlayer::is_playing(std::string_view name) const {
    return is_playing() && current_.playback.motion()->name == name;
}

bool ClipPlayer::is_playing() const { return current_.playback.motion() != nullptr && !current_.playback.finished(); }

std::vector<std::string> ClipPlayer::clip_names() const {
    std::vector<std::string> names;
    for (const Motion* clip : loaded_) names.push_back(clip->name);
    return names;
}

void ClipPlayer::late_update() {
    if (current_.playback.motion() == nullptr) return;
    const float dt = frame_time();
    if (fading_.playback.motion() != nullptr) {
        // The cap at 1 brings the old weight to exactly 0, which ends the fade below.
        current_.weight = std::min(1.0f, current_.weight + dt * fade_rate_);
        fading_.weight = 1.0f - current_.weight;
    }
    // At weights 0.25 new and 0.75 old, the old clip drives; at 0.5 each, the new one takes over.
    // The new clip's events run throughout, the old one's no longer do.
    const bool old_drives = fading_.playback.motion() != nullptr && fading_.weight > current_.weight;
    if (old_drives) fading_.playback.advance(dt, *this, MotionPlayback::kTracks);
    current_.playback.advance(dt, *this, old_drives ? MotionPlayback::kEvents : MotionPlayback::kAll);
    if (fading_.playback.motion() != nullptr && fading_.weight <= 0.0f) fading_ = Channel{};
}

} // namespace fieldops
