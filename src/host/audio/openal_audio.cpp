/*
 * Plays clips through OpenAL on a fixed pool of sources, heard on a playback device or mixed into
 * memory by a loopback device. open() builds the device, context and sources and hands them to
 * device_ only when all of that worked. A request goes through clip(), which loads and caches the
 * buffer, then start(), which configures the source chosen by take_voice() and returns an id.
 * Later calls resolve that id with find(), which rejects it once its slot has been reused. The
 * listener follows the main camera in after_updates(), and lengths and trace events do not depend
 * on a working device.
 */
#include "host/audio/openal_audio.hpp"

#include "host/audio/wav_info.hpp"
#include "host/core/content.hpp"
#include "host/core/format.hpp"
#include "host/core/log.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/render/camera.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace fieldops {
namespace {

static_assert(std::is_same_v<ALuint, std::uint32_t>, "source and buffer names are kept as 32-bit integers");

// A voice id is its pool slot plus one in the low bits, under the slot's generation.
constexpr unsigned kSlotBits = 8;
// With 8 slot bits, slot 4 at generation 3 has the id 3 * 256 + 5 = 773, and find() takes 5 and 3
// back out of it. Adding one to the slot keeps the low bits above 0, so no voice has the id 0 that
// means none.
constexpr VoiceId kSlotMask = (VoiceId{1} << kSlotBits) - 1;
static_assert(OpenAlAudio::kVoiceCount < kSlotMask, "every slot fits the id's low bits");

constexpr float kMinPitch = 0.01f;             // playback rate: slower would hold a voice forever
constexpr float kMinReferenceDistance = 0.01f; // m: the inverse roll-off divides by it

// The game's frame is left-handed (x right, y up, z forward), the device's right-handed with the listener
// looking down -z: mirroring z keeps right on the right.
void to_device(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

void place_listener(Vec3 position, Vec3 forward, Vec3 up) {
    ALfloat p[3];
    to_device(position, p);
    alListenerfv(AL_POSITION, p);
    // OpenAL takes the orientation as six floats, the forward vector followed by the up vector.
    ALfloat orientation[6];
    to_device(forward, orientation);
    to_device(up, orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
}

// OpenAL needs a pitch above 0, so the sign is dropped: -2 plays at 2, and 0 at 0.01. NaN and
// infinity fall back to the recorded speed.
float playback_rate(float pitch) {
    if (!std::isfinite(pitch)) return 1.0f;
    return std::max(std::abs(pitch), kMinPitch);
}

// NaN is tested first because std::clamp would let it through.
float gain(float volume) { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

} // namespace

// Owns the OpenAL device and its context, so leaving open() early releases whatever had been made
// by then.
struct OpenAlAudio::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr; // loopback only
    bool per_source_distance_model = false;

    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    // The order matters: a context must not be current when it is destroyed, and a device cannot
    // be closed while it still has a context. Another context that has become current is left
    // alone.
    ~Device() {
        if (context != nullptr) {
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) alcCloseDevice(device);
    }
};

OpenAlAudio::OpenAlAudio(World& world, AudioOutput output) : world_(&world), output_(output) {
    if (output != AudioOutput::Silent) open(output);
}

// The context still exists here, as the members are destroyed after this body; the sources and
// buffers need it to be deleted.
OpenAlAudio::~OpenAlAudio() {
    if (!sounding()) return;
    // Sources first: a buffer still attached to one cannot be deleted.
    for (std::size_t i = 0; i < voice_count_; ++i) {
        alSourceStop(voices_[i].source);
        alDeleteSources(1, &voices_[i].source);
    }
    for (auto& [name, c] : clips_)
        if (c.buffer != 0) alDeleteBuffers(1, &c.buffer);
}

void OpenAlAudio::open(AudioOutput output) {
    auto d = std::make_unique<Device>();
    std::string problem;
    if (output == AudioOutput::Device) {
        d->device = alcOpenDevice(nullptr);
        if (d->device == nullptr) problem = "no playback device could be opened";
    } else if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        problem = "the audio library has no loopback device";
    } else {
        // The loopback functions belong to an extension, so they are looked up by name at run time
        // and may come back null.
        auto open_loopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto format_supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        d->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (open_loopback != nullptr) d->device = open_loopback(nullptr);
        if (d->device == nullptr || format_supported == nullptr || d->render == nullptr)
            problem = "the loopback device could not be opened";
        else if (!format_supported(d->device, kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
            problem = "the loopback device cannot mix stereo floats";
    }
    if (problem.empty()) {
        // The loopback mix is measured by tests: plain stereo panning, never a head model.
        const bool hrtf_off = output == AudioOutput::Loopback && alcIsExtensionPresent(d->device, "ALC_SOFT_HRTF");
        // The list holds pairs of key and value and ends at a key of 0. When the head model need
        // not be switched off, the 0 in its key's place ends the list there and the ALC_FALSE
        // after it is not read.
        const ALCint loopback_attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                              ALC_STEREO_SOFT,
                                              ALC_FORMAT_TYPE_SOFT,
                                              ALC_FLOAT_SOFT,
                                              ALC_FREQUENCY,
                                              kLoopbackRate,
                                              hrtf_off ? ALC_HRTF_SOFT : 0,
                                              ALC_FALSE,
                                              0};
        d->context = alcCreateContext(d->device, output == AudioOutput::Loopback ? loopback_attributes : nullptr);
        if (d->context == nullptr || alcMakeContextCurrent(d->context) == ALC_FALSE)
            problem = "no audio context could be made";
    }
    if (!problem.empty()) {
        world_->log().runtime("sound is off: " + problem);
        return;
    }

    // Every voice the game will have, made now: nothing is made while it plays.
    alGetError();
    // A device may give fewer sources than asked for. The loop stops at the first failure, and
    // voice_count_ is then the number really made, which bounds the later walks over voices_.
    for (voice_count_ = 0; voice_count_ < kVoiceCount; ++voice_count_) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        voices_[voice_count_].source = source;
    }
    if (voice_count_ == 0) {
        world_->log().runtime("sound is off: the device gives no voices");
        return;
    }
    // With the extension each source chooses its own distance model in start(). Without it the
    // inverse model set here applies to all of them, whatever roll-off they ask for.
    d->per_source_distance_model = alIsExtensionPresent("AL_EXT_SOURCE_DISTANCE_MODEL") == AL_TRUE;
    if (d->per_source_distance_model) alEnable(AL_SOURCE_DISTANCE_MODEL);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, listener_volume_);
    place_listener(Vec3(0.0f), k_forward, k_up);
    device_ = std::move(d);
}

// Fills the whole span with silence when there is no loopback mix, so the caller does not read
// stale samples.
bool OpenAlAudio::render_samples(std::span<float> out) {
    if (output_ != AudioOutput::Loopback || !sounding()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return false;
    }
    // The render call counts frames, not floats, hence the division by the channel count.
    device_->render(device_->device, out.data(), static_cast<ALCsizei>(out.size() / kLoopbackChannels));
    return true;
}

// Each voice's state is asked of the device, so a clip that ended by itself no longer counts.
std::size_t OpenAlAudio::voices_in_use() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.begin() + voice_count_, [this](const Voice& v) { return sounding(v); }));
}

void OpenAlAudio::set_listener_volume(float volume) {
    // NaN would pass through the clamp and, being unequal to itself, count as a change on each
    // call.
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == listener_volume_) return;
    // The volume is kept and traced without a device too, so it reads back the same in a silent
    // run.
    listener_volume_ = volume;
    if (sounding()) alListenerf(AL_GAIN, volume);
    if (world_->trace().enabled()) world_->trace().event("volume", format_float3(volume));
}

void OpenAlAudio::play_clip_at(const SoundRef& ref, Vec3 position, float volume) {
    if (ref.empty()) return;
    VoiceSettings settings;
    settings.volume = volume;
    settings.spatial_blend = 1.0f;
    start(clip(ref), position, settings);
    // Traced whether or not a voice started, so a trace does not depend on the device or on the
    // clip's file.
    if (world_->trace().enabled())
        world_->trace().event("sound", ref.name + " " + format_float3(position.x) + "," + format_float3(position.y) +
                                           "," + format_float3(position.z));
}

float OpenAlAudio::clip_length(const SoundRef& ref) { return clip(ref).seconds; }

// Returns 0 when nothing can sound, which the other voice calls accept and treat as a voice that
// is not playing.
VoiceId OpenAlAudio::start_voice(const SoundRef& ref, std::string_view emitter_path, Vec3 position,
                                 const VoiceSettings& settings) {
    if (ref.empty()) return 0;
    const VoiceId voice = start(clip(ref), position, settings);
    if (world_->trace().enabled()) world_->trace().event("sound", ref.name + " " + std::string(emitter_path));
    return voice;
}

void OpenAlAudio::stop_voice(VoiceId voice) {
    // An id whose slot has since been reused finds nothing, so a late stop cannot cut off the
    // sound now playing there.
    if (const Voice* v = find(voice)) alSourceStop(v->source);
}

bool OpenAlAudio::voice_playing(VoiceId voice) const {
    const Voice* v = find(voice);
    return v != nullptr && sounding(*v);
}

void OpenAlAudio::move_voice(VoiceId voice, Vec3 position) {
    const Voice* v = find(voice);
    // A flat voice sits at the origin relative to the listener, and giving it a world position
    // would pull it away from there.
    if (v == nullptr || !v->positional) return;
    ALfloat p[3];
    to_device(position, p);
    alSourcefv(v->source, AL_POSITION, p);
}

void OpenAlAudio::after_updates() {
    if (!sounding()) return;
    const Camera* camera = main_camera(*world_);
    if (camera == nullptr) return; // the listener stays where it last heard from
    const Transform& t = camera->transform();
    place_listener(t.position(), t.forward(), t.up());
}

void OpenAlAudio::scene_changed() {
    // The listener goes back to the origin, so it does not stay at the former scene's camera while
    // the new scene has none.
    if (sounding()) place_listener(Vec3(0.0f), k_forward, k_up);
}

// Each outcome is cached under its name, a bad name or a failed load included, so a file is read
// and reported once. A clip whose samples fail keeps its length and a buffer of 0, which start()
// takes as silence.
const OpenAlAudio::Clip& OpenAlAudio::clip(const SoundRef& ref) {
    static const Clip silence;
    if (ref.empty()) return silence;
    if (const auto it = clips_.find(ref.name); it != clips_.end()) return it->second;

    Clip c;
    if (!Content::safe_name(ref.name)) {
        world_->log().runtime("sound " + quoted_text(ref.name) + ": not a clip name");
        return clips_.emplace(ref.name, c).first->second;
    }
    const std::filesystem::path file = world_->content().dir() / "sounds" / (ref.name + ".wav");
    std::string error;
    // The length comes from the headers alone, as headless runs see it, so a game that waits for a clip waits
    // as long with or without a device, and for a clip the device cannot play.
    if (const auto info = read_wav_info(file, error)) c.seconds = static_cast<float>(info->seconds());
    else if (sounding()) error.clear(); // said again, once, by the sample reader below
    if (const auto samples = sounding() ? read_wav_samples(file, error) : std::nullopt) {
        const WavInfo& info = samples->info;
        const bool stereo = info.channels == 2;
        const ALenum format = info.bits_per_sample == 8 ? (stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8)
                                                        : (stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
        // Errors stay pending until they are read, so an older one is cleared here to make the
        // check below speak of alGenBuffers alone.
        alGetError();
        alGenBuffers(1, &c.buffer);
        if (alGetError() != AL_NO_ERROR) {
            c.buffer = 0;
            error = "the sound device has no room for it";
        } else {
            alBufferData(c.buffer, format, samples->bytes.data(), static_cast<ALsizei>(samples->bytes.size()),
                         static_cast<ALsizei>(info.sample_rate));
            if (alGetError() != AL_NO_ERROR) {
                // The buffer name was made even though its data was refused, so it is given back
                // before 0 marks the clip as silent.
                alDeleteBuffers(1, &c.buffer);
                c.buffer = 0;
                error = "the sound device refused its samples";
            }
        }
    }
    if (!error.empty()) world_->log().runtime(file.string() + ": " + error + "; the clip plays as silence");
    return clips_.emplace(ref.name, c).first->second;
}

VoiceId OpenAlAudio::start(const Clip& c, Vec3 position, const VoiceSettings& settings) {
    if (!sounding() || c.buffer == 0) return 0;
    const std::size_t slot = take_voice();
    Voice& v = voices_[slot];
    const ALuint s = v.source;
    // A source taken from a busy voice is still playing, and OpenAL does not let the buffer of a
    // playing source be changed.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(c.buffer));
    alSourcef(s, AL_GAIN, gain(settings.volume));
    alSourcef(s, AL_PITCH, playback_rate(settings.pitch));
    alSourcei(s, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
    // There is no partial blend: 0.5 is placed in the world just as 1 is, and only 0 or less is
    // flat.
    v.positional = settings.spatial_blend > 0.0f;
    if (v.positional) {
        ALfloat p[3];
        to_device(position, p);
        // The maximum is held at or above the reference, since the clamped models need that order:
        // a minimum of 10 with a maximum of 5 gives 10 for both.
        const float reference = std::max(settings.min_distance, kMinReferenceDistance);
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(s, AL_POSITION, p);
        alSourcef(s, AL_REFERENCE_DISTANCE, reference);
        alSourcef(s, AL_MAX_DISTANCE, std::max(settings.max_distance, reference));
        // Pool sources keep their former settings, so the factor is set back to 1 in case this one
        // last played a flat sound, which leaves it at 0.
        alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
        if (device_->per_source_distance_model)
            alSourcei(s, AL_DISTANCE_MODEL,
                      settings.rolloff == Rolloff::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
    } else {
        // Flat: at the listener wherever it goes, and no distance ever counts.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    }
    alSourcePlay(s);
    // The new generation makes ids given out earlier for this slot stale. It has the 24 bits above
    // the slot and wraps to 0 after 16777215; the id is still not 0, thanks to its slot part.
    v.generation = (v.generation + 1) & (~VoiceId{0} >> kSlotBits);
    // The running number gives the voices an order by age for take_voice(), and a value above 0
    // marks the slot as used.
    v.started = ++starts_;
    v.loop = settings.loop;
    return v.generation << kSlotBits | static_cast<VoiceId>(slot + 1);
}

// Picks a free slot if there is one, otherwise a busy one whose sound is cut off.
std::size_t OpenAlAudio::take_voice() {
    for (std::size_t i = 0; i < voice_count_; ++i)
        if (!sounding(voices_[i])) return i;
    // All busy: the oldest that would end anyway goes before any that loops.
    std::size_t taken = 0;
    // Looping is compared before age. With a loop started 1st and plain sounds started 5th and
    // 3rd, the choice moves from the loop to the 5th and then to the 3rd. A loop is taken only
    // when all voices loop, and then the oldest.
    for (std::size_t i = 1; i < voice_count_; ++i) {
        const Voice& a = voices_[i];
        const Voice& b = voices_[taken];
        if (a.loop != b.loop ? !a.loop : a.started < b.started) taken = i;
    }
    return taken;
}

const OpenAlAudio::Voice* OpenAlAudio::find(VoiceId voice) const {
    const VoiceId slot = voice & kSlotMask;
    // Slot 0 covers the id 0, and the upper bound keeps an arbitrary number from indexing past the
    // voices that were made.
    if (slot == 0 || slot > voice_count_) return nullptr;
    const Voice& v = voices_[slot - 1];
    return v.generation == voice >> kSlotBits ? &v : nullptr;
}

// Whether a voice sounds is read from the device and not stored, so a sound that reaches its end
// frees its slot without further work. A slot that was never started is answered without asking.
bool OpenAlAudio::sounding(const Voice& voice) const {
    if (!sounding() || voice.started == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

} // namespace fieldops
