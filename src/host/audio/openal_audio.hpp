#pragma once

#include "host/audio/audio_service.hpp"
#include "host/core/frame_service.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace fieldops {

// Where the mixed sound goes.
enum class AudioOutput {
    Device,   // the system's default playback device: the desktop game
    Loopback, // nowhere: a test or a benchmark pulls the mix with render_samples
    Silent,   // no device at all, asked for
};

// The desktop audio backend. The desktop game makes one for the whole process and installs it before the first
// scene:
//
//     OpenAlAudio audio(world);                                 // AudioOutput::Device
//     ServiceHandle sound = world.install<AudioService>(audio); // also gives it its frame moments
//
// and drops the handle before the backend. It never fails the game: when the device (or the loopback device)
// cannot be opened it logs one "[runtime]" line and stays silent, every call a no-op but clip_length, which still
// reads the file's headers.
//
// Clips are <content>/sounds/NAME.wav, 8- or 16-bit PCM, mono or stereo, read on first use and kept for the
// process; a damaged one is logged once and plays as silence. Stereo clips play as recorded: only mono ones are
// placed in 3D, and any spatial blend above 0 places a voice fully (0 plays it flat, at the listener). Voices
// come from a fixed pool made at start; when every voice is busy, the oldest voice that does not loop is taken
// for the new one (the oldest looping one only when all loop). The listener follows the main camera once a
// frame, after the frame's updates; the listener volume is the process's and outlives scene loads. A scene's
// sources stop their voices as the scene goes; sounds played at a position play on. It writes the recording
// backend's "sound" and "volume" trace lines, so a traced run reads the same with either.
//
// The device's context is the process's current one: keep one OpenAlAudio at a time.
class OpenAlAudio final : public AudioService, public FrameService {
public:
    static constexpr std::size_t kVoiceCount = 32;
    static constexpr int kLoopbackRate = 44100; // Hz
    static constexpr int kLoopbackChannels = 2; // interleaved left, right

    explicit OpenAlAudio(World& world, AudioOutput output = AudioOutput::Device);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // Whether a device (or the loopback device) is open; false in silent mode.
    bool sounding() const { return device_ != nullptr; }
    AudioOutput output() const { return output_; }
    // Loopback only: mixes the next out.size() / kLoopbackChannels frames into out as floats from -1 to 1.
    // Anywhere else out is filled with silence and the answer is false.
    bool render_samples(std::span<float> out);
    // Voices of the pool sounding now, one-shots included.
    std::size_t voices_in_use() const;

    float listener_volume() const override { return listener_volume_; }
    void set_listener_volume(float volume) override;
    void play_clip_at(const SoundRef& clip, Vec3 position, float volume) override;
    float clip_length(const SoundRef& clip) override;

    VoiceId start_voice(const SoundRef& clip, std::string_view emitter_path, Vec3 position,
                        const VoiceSettings& settings) override;
    void stop_voice(VoiceId voice) override;
    bool voice_playing(VoiceId voice) const override;
    void move_voice(VoiceId voice, Vec3 position) override;

    void after_updates() override; // the listener takes the main camera's pose
    void scene_changed() override; // the listener waits at the origin for the new scene's camera

private:
    struct Device; // the device and context, kept out of this header
    struct Clip {
        std::uint32_t buffer = 0; // 0 when the clip plays as silence
        float seconds = 0.0f;
    };
    struct Voice {
        std::uint32_t source = 0;
        std::uint32_t generation = 0; // moves on at each start, so an old id no longer reaches the voice
        std::uint64_t started = 0;    // start order, to find the oldest
        bool loop = false;
        bool positional = false;
    };

    const Clip& clip(const SoundRef& ref);
    VoiceId start(const Clip& clip, Vec3 position, const VoiceSettings& settings);
    const Voice* find(VoiceId voice) const;
    bool sounding(const Voice& voice) const;
    std::size_t take_voice();
    void open(AudioOutput output);

    World* world_;
    AudioOutput output_;
    std::unique_ptr<Device> device_;
    float listener_volume_ = 1.0f;
    std::unordered_map<std::string, Clip> clips_;
    std::array<Voice, kVoiceCount> voices_{};
    std::size_t voice_count_ = 0; // of voices_, as many as the device gave
    std::uint64_t starts_ = 0;
};

} // namespace fieldops
