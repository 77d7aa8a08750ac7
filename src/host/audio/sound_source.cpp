/*
 * Turns the source's fields into voices of the world's audio service, which is looked up on each
 * call and may be absent. One id holds the main clip's voice and a list holds the one-shots:
 * play() replaces the first, play_one_shot() adds to the second, and stop() ends both. Fields are
 * copied as a voice starts, so later edits wait for the next start; only the position is followed,
 * by late_update().
 */
#include "host/audio/sound_source.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

#include <algorithm>

namespace fieldops {

void SoundSource::describe(ClassInfo<SoundSource>& c) {
    c.field("clip", &SoundSource::clip)
        .field("volume", &SoundSource::volume)
        .field("pitch", &SoundSource::pitch)
        .field("spatialBlend", &SoundSource::spatialBlend)
        .field("maxDistance", &SoundSource::maxDistance)
        .field("loop", &SoundSource::loop)
        .field("playOnStart", &SoundSource::playOnStart)
        .op("Play", &SoundSource::play)
        .op("Stop", &SoundSource::stop);
}

AudioService* SoundSource::audio() const { return world().service<AudioService>(); }

VoiceSettings SoundSource::settings() const {
    VoiceSettings s;
    s.volume = volume;
    s.pitch = pitch;
    s.spatial_blend = spatialBlend;
    s.min_distance = min_distance;
    s.max_distance = maxDistance;
    s.rolloff = rolloff;
    s.doppler_level = doppler_level;
    s.loop = loop;
    s.bypass_effects = bypass_effects;
    s.bypass_listener_effects = bypass_listener_effects;
    s.bypass_reverb_zones = bypass_reverb_zones;
    return s;
}

void SoundSource::play() {
    AudioService* a = audio();
    // A source that is off is never deactivated again, so nothing would stop what it started.
    if (a == nullptr || !active_and_enabled()) return;
    // Must come before the new start: overwriting voice_ loses the old id, and a looping voice
    // could then no longer be stopped from here.
    a->stop_voice(voice_);
    voice_ = a->start_voice(clip, owner().path(), transform().position(), settings());
}

void SoundSource::play_one_shot(const SoundRef& one_shot, float volume_scale) {
    AudioService* a = audio();
    if (a == nullptr || one_shot.empty() || !active_and_enabled()) return;
    // Ended one-shots are dropped only here and in stop(), which keeps the list from growing with
    // each shot.
    std::erase_if(one_shots_, [a](VoiceId v) { return !a->voice_playing(v); });
    VoiceSettings s = settings();
    s.volume = volume * volume_scale;
    s.loop = false; // a one-shot plays once whatever the source's own clip does
    // An id of 0 means no voice was started, so there is nothing to move or stop later.
    if (const VoiceId v = a->start_voice(one_shot, owner().path(), transform().position(), s)) one_shots_.push_back(v);
}

void SoundSource::stop() {
    if (AudioService* a = audio()) {
        a->stop_voice(voice_);
        for (VoiceId v : one_shots_) a->stop_voice(v);
    }
    // Forgotten even without a service, so stale ids never reach one installed later.
    voice_ = 0;
    one_shots_.clear();
}

bool SoundSource::is_playing() const {
    const AudioService* a = audio();
    if (a == nullptr) return false;
    // The service is asked because voice_ keeps its id after the clip ends by itself.
    return a->voice_playing(voice_) ||
           std::any_of(one_shots_.begin(), one_shots_.end(), [a](VoiceId v) { return a->voice_playing(v); });
}

void SoundSource::on_activate() {
    // play() does nothing while the source is inactive, so the source must already count as active
    // here.
    if (playOnStart) play();
}

void SoundSource::late_update() {
    // Only positional voices care where the source went.
    if (spatialBlend <= 0.0f || (voice_ == 0 && one_shots_.empty())) return;
    AudioService* a = audio();
    if (a == nullptr) return;
    const Vec3 p = transform().position();
    if (a->voice_playing(voice_)) a->move_voice(voice_, p);
    for (VoiceId v : one_shots_)
        if (a->voice_playing(v)) a->move_voice(v, p);
}

} // namespace fieldops
