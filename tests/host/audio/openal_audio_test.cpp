/*
 * Plays generated tones through OpenAlAudio's loopback device and judges them by the samples it
 * mixes, as RMS per channel. Sound moves on when a test renders samples, and the scene when it
 * steps the world: a step carries moved cameras and sources over to the audio, and a render then
 * lets voices sound and end. Tests that need the loopback device are skipped where there is none.
 * The last test covers the silent and real-device outputs through their trace and log lines.
 */
#include "host/audio/openal_audio.hpp"

#include "host/audio/audio_components.hpp"
#include "host/audio/sound_source.hpp"
#include "host/render/camera.hpp"
#include "host/render/render_components.hpp"

#include "support/test_world.hpp"
#include "wav_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::uint32_t kRate = OpenAlAudio::kLoopbackRate; // Hz
constexpr int kWarmUpFrames = 4096;                         // the device eases gain changes in over these
// A tenth of a second holds 44 whole periods of the 440 Hz tone, so the RMS does not depend on
// where in the wave the measurement starts.
constexpr int kMeasuredFrames = 4410;                       // 0.1 s
constexpr float kAudible = 0.01f;                           // RMS
constexpr float kSilence = 1e-4f;                           // RMS, of samples from -1 to 1
// Two interleaved samples per frame, left then right: 8820 floats.
constexpr std::size_t kSamples = kMeasuredFrames * OpenAlAudio::kLoopbackChannels;

// Built on first use and then shared, with both sets of components because the scenes here combine
// a Camera with a SoundSource.
const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_audio_components(reg);
        register_render_components(reg);
        return reg;
    }();
    return r;
}

struct Loudness {
    float left = 0.0f; // RMS
    float right = 0.0f;
    // Averages the power of the two channels, not their RMS values: left 0.4 and right 0 give
    // about 0.28, not 0.2.
    float both() const { return std::sqrt((left * left + right * right) / 2.0f); }
};

// A fully positional voice. It loops so that it cannot run out while it is being measured.
VoiceSettings positional(Rolloff rolloff, float min_distance, float max_distance) {
    VoiceSettings s;
    s.spatial_blend = 1.0f;
    s.rolloff = rolloff;
    s.min_distance = min_distance;
    s.max_distance = max_distance;
    s.loop = true;
    return s;
}

// A scene with a main camera at the origin looking along +z, heard through the loopback device. "tone" is a
// second of 440 Hz, "blip" a tenth of it.
struct LoopbackWorld {
    // The clips are written after the audio object exists, which works because a clip is looked up
    // when it is used. Tests rely on this too when they add clips of their own later.
    explicit LoopbackWorld(AudioOutput output = AudioOutput::Loopback)
        : t(registry(), {"level0"}, content.dir()), audio(t.world, output) {
        // The second argument counts frames, so kRate of them last one second.
        content.sound("tone", testing::WavBytes::tone(kRate, kRate));
        content.sound("blip", testing::WavBytes::tone(kRate, kRate / 10));
        eye = &t.world.begin_scene("level").create_object("Eye");
        t.world.add_component<Camera>(*eye).main = true;
        t.step();
    }

    // Mixes past any gain change, then measures a tenth of a second.
    Loudness listen() {
        // Each call moves the device on by 4096 + 4410 = 8506 frames, about 0.193 s, so a voice
        // that does not loop may end between two calls.
        std::vector<float> mix(kWarmUpFrames * OpenAlAudio::kLoopbackChannels);
        audio.render_samples(mix);
        mix.assign(kSamples, 0.0f);
        audio.render_samples(mix);
        double sum[2] = {0.0, 0.0};
        // Even samples are left and odd ones right, which ties this to two channels. The squares
        // are summed in double to keep precision over thousands of terms. Each channel has
        // kMeasuredFrames samples, hence the divisor below.
        for (std::size_t i = 0; i < mix.size(); ++i) sum[i % 2] += static_cast<double>(mix[i]) * mix[i];
        return {.left = static_cast<float>(std::sqrt(sum[0] / kMeasuredFrames)),
                .right = static_cast<float>(std::sqrt(sum[1] / kMeasuredFrames))};
    }
    // Lets sound time pass and drops the samples. The value must not be negative, since it becomes
    // an unsigned count; a part of a frame is cut off.
    void render_seconds(double seconds) {
        std::vector<float> mix(static_cast<std::size_t>(seconds * kRate) * OpenAlAudio::kLoopbackChannels);
        audio.render_samples(mix);
    }

    // The order of these members matters: each is built from those above it. They are destroyed in
    // reverse, so the service handle goes before the audio, the audio before the world, and the
    // content folder last.
    testing::ScratchContent content;
    testing::TestWorld t;
    OpenAlAudio audio;
    ServiceHandle installed = t.world.install<AudioService>(audio);
    SceneObject* eye = nullptr;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so from a helper
// function the test itself would carry on.
#define SKIP_WITHOUT_LOOPBACK(w)                                                                                       \
    if (!(w).audio.sounding()) GTEST_SKIP() << "no loopback audio device here"

// Measures the same voice near and far, so the tone's own strength cancels out and the ratio shows
// the rolloff alone.
TEST(OpenAlAudio, LoudnessFollowsRolloffMinAndMaxDistance) {
    struct Case {
        const char* what;
        VoiceSettings settings;
        float near_m, far_m; // straight ahead of the listener
        float ratio;         // far loudness over near loudness
    };
    VoiceSettings flat;
    flat.loop = true;
    // The inverse gain is min / distance, with the distance held between min and max. From 1 m to
    // 20 m that is 1/20; with max 10, 40 m counts as 10, so (1/10) / (1/5) = 0.5; with min 5, both
    // 1 m and 4 m count as 5. The linear gain falls from 1 at min to 0 at max.
    const Case cases[] = {
        {"inverse: 20 times as far is a twentieth", positional(Rolloff::Logarithmic, 1, 500), 1, 20, 0.05f},
        {"inverse: full volume inside min distance", positional(Rolloff::Logarithmic, 5, 500), 1, 4, 1.0f},
        {"inverse: attenuation stops at max distance", positional(Rolloff::Logarithmic, 1, 10), 5, 40, 0.5f},
        {"linear: half way is half", positional(Rolloff::Linear, 0, 10), 0, 5, 0.5f},
        {"linear: silent beyond max distance", positional(Rolloff::Linear, 1, 10), 1, 20, 0.0f},
        {"flat: distance does not count", flat, 1, 20, 1.0f},
    };
    LoopbackWorld w;
    SKIP_WITHOUT_LOOPBACK(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VoiceId v = w.audio.start_voice(SoundRef{"tone"}, "Emitter", Vec3(0, 0, c.near_m), c.settings);
        ASSERT_TRUE(w.audio.voice_playing(v));
        const float near = w.listen().both();
        // Reaches the running voice directly; no world step is needed for a voice that belongs to
        // no component.
        w.audio.move_voice(v, Vec3(0, 0, c.far_m));
        const float far = w.listen().both();
        w.audio.stop_voice(v);
        EXPECT_GT(near, kAudible);
        // A tenth of a zero ratio would leave no tolerance at all, so silence is held against a
        // fixed limit instead.
        if (c.ratio == 0.0f) EXPECT_LT(far, kSilence);
        else EXPECT_NEAR(far / near, c.ratio, c.ratio * 0.1f);
    }
}

TEST(OpenAlAudio, TheListenerHearsLeftAndRightFromTheMainCamera) {
    enum class Side { Left, Right };
    struct Case {
        const char* what;
        Vec3 camera;
        float yaw; // degrees, positive turns toward the right
        Vec3 source;
        Side louder;
    };
    // With +z ahead and +x to the right the scene is left-handed, while OpenAL is right-handed; a
    // lost axis flip would swap the sides in these cases. A yaw of 90 turns the view to +x and
    // puts -z on the right, so a source at z = -5 is heard there.
    const Case cases[] = {
        {"to the right", Vec3(0), 0, Vec3(5, 0, 0), Side::Right},
        {"to the left", Vec3(0), 0, Vec3(-5, 0, 0), Side::Left},
        {"behind on the right", Vec3(0), 0, Vec3(3, 0, -5), Side::Right},
        {"turned right: what was behind is on the right", Vec3(0), 90, Vec3(0, 0, -5), Side::Right},
        {"turned right: what was ahead is on the left", Vec3(0), 90, Vec3(0, 0, 5), Side::Left},
        {"the camera moved past the source", Vec3(100, 0, 0), 0, Vec3(95, 0, 1), Side::Left},
    };
    LoopbackWorld w;
    SKIP_WITHOUT_LOOPBACK(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The camera keeps its pose from the case before, so both position and yaw are set every
        // time.
        w.eye->transform().set_position(c.camera);
        w.eye->transform().set_local_euler_angles(Vec3(0, c.yaw, 0));
        // The listener takes up the camera's pose during a step. Without it the voice would be
        // heard from the previous pose.
        w.t.step();
        const VoiceId v =
            w.audio.start_voice(SoundRef{"tone"}, "Emitter", c.source, positional(Rolloff::Logarithmic, 1, 500));
        const Loudness l = w.listen();
        w.audio.stop_voice(v);
        const float louder = c.louder == Side::Right ? l.right : l.left;
        const float quieter = c.louder == Side::Right ? l.left : l.right;
        EXPECT_GT(louder, quieter * 1.5f) << "left " << l.left << ", right " << l.right;
    }
}

// Every level is compared with one full-volume measurement, first for the voice's own volume and
// then for the listener's.
TEST(OpenAlAudio, ListenerVolumeScalesEverythingAndOutlivesTheScene) {
    LoopbackWorld w;
    SKIP_WITHOUT_LOOPBACK(w);
    VoiceSettings flat;
    flat.loop = true;
    VoiceId v = w.audio.start_voice(SoundRef{"tone"}, "Radio", Vec3(0), flat);
    const float full = w.listen().both();
    ASSERT_GT(full, 0.1f);

    // Stopped before the next voice starts, because two tones at once would add up and spoil the
    // comparison.
    w.audio.stop_voice(v);
    VoiceSettings half = flat;
    half.volume = 0.5f;
    const VoiceId quiet = w.audio.start_voice(SoundRef{"tone"}, "Radio", Vec3(0), half);
    EXPECT_NEAR(w.listen().both(), full * 0.5f, full * 0.05f);
    w.audio.stop_voice(quiet);

    v = w.audio.start_voice(SoundRef{"tone"}, "Radio", Vec3(0), flat);
    // The voice is already sounding, so this also shows that a change reaches running voices.
    w.audio.set_listener_volume(0.0f);
    EXPECT_LT(w.listen().both(), kSilence);
    EXPECT_TRUE(w.audio.voice_playing(v)); // silenced, not stopped
    w.audio.set_listener_volume(0.5f);
    EXPECT_NEAR(w.listen().both(), full * 0.5f, full * 0.05f);

    w.t.world.begin_scene("next");
    w.t.step();
    EXPECT_FLOAT_EQ(w.audio.listener_volume(), 0.5f);
    w.audio.stop_voice(v);
    // A voice started after the change, and in another scene, is scaled as well.
    const VoiceId again = w.audio.start_voice(SoundRef{"tone"}, "Radio", Vec3(0), flat);
    EXPECT_NEAR(w.listen().both(), full * 0.5f, full * 0.05f);
    w.audio.stop_voice(again);
}

TEST(OpenAlAudio, AVoiceEndsFreesItsSlotAndItsIdStaysDead) {
    LoopbackWorld w;
    SKIP_WITHOUT_LOOPBACK(w);
    // This call hands back no id here, yet its sound takes a slot, so two are in use below.
    w.audio.play_clip_at(SoundRef{"blip"}, Vec3(0, 0, 2), 1.0f);
    const VoiceId once = w.audio.start_voice(SoundRef{"blip"}, "Emitter", Vec3(0), VoiceSettings{});
    EXPECT_TRUE(w.audio.voice_playing(once));
    EXPECT_EQ(w.audio.voices_in_use(), 2u);
    // Twice the length of the blip, so both voices end by themselves and free their slots without
    // a stop_voice.
    w.render_seconds(0.2);
    EXPECT_FALSE(w.audio.voice_playing(once));
    EXPECT_EQ(w.audio.voices_in_use(), 0u);

    // The freed slot is reused; the old id must not reach the voice now in it.
    const VoiceId next = w.audio.start_voice(SoundRef{"tone"}, "Emitter", Vec3(0), VoiceSettings{});
    // 0 is the id that stands for no voice, so a started voice must have another.
    ASSERT_NE(next, 0u);
    EXPECT_NE(next, once);
    // If an id were just a slot number, these two calls would stop and move the new voice.
    w.audio.stop_voice(once);
    w.audio.move_voice(once, Vec3(0, 0, 100));
    EXPECT_FALSE(w.audio.voice_playing(once));
    EXPECT_TRUE(w.audio.voice_playing(next));
    w.audio.stop_voice(next);
    EXPECT_FALSE(w.audio.voice_playing(next));
    EXPECT_EQ(w.audio.voices_in_use(), 0u);
}

TEST(OpenAlAudio, EveryPlayableFormatSoundsForItsLengthOverPitch) {
    struct Case {
        const char* what;
        std::uint16_t channels, bits;
        float pitch;
    };
    const Case cases[] = {
        {"8-bit mono", 1, 8, 1.0f},
        {"16-bit mono", 1, 16, 1.0f},
        {"8-bit stereo", 2, 8, 1.0f},
        {"16-bit stereo", 2, 16, 1.0f},
        {"twice as fast", 1, 16, 2.0f},
        {"half as fast", 1, 16, 0.5f},
        {"a rate below zero plays forward", 1, 16, -2.0f},
    };
    // At pitch 1 the clip has 22050 frames. Its playing time is this over the size of the pitch:
    // 0.25 s at 2 and at -2, 1 s at 0.5.
    constexpr double kClipSeconds = 0.5; // s at pitch 1
    constexpr double kMargin = 0.02;     // s either side of the end
    LoopbackWorld w;
    SKIP_WITHOUT_LOOPBACK(w);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes a clip under a new name, so it cannot end up hearing the sound of an
        // earlier case.
        const SoundRef clip{"clip" + std::to_string(n++)};
        w.content.sound(clip.name, testing::WavBytes::tone(kRate, static_cast<std::uint32_t>(kRate * kClipSeconds),
                                                           c.channels, c.bits));
        // The length comes from the clip alone; the pitch of the case does not change it.
        EXPECT_NEAR(w.audio.clip_length(clip), kClipSeconds, 1e-6);
        VoiceSettings s;
        s.pitch = c.pitch;
        const VoiceId v = w.audio.start_voice(clip, "Radio", Vec3(0), s);
        const Loudness l = w.listen();
        // Without positioning, mono clips must come out on both sides just as stereo ones do.
        EXPECT_GT(l.left, kAudible);
        EXPECT_GT(l.right, kAudible);
        // A little before and after its end, which the rate it plays at moves.
        const double played = static_cast<double>(kWarmUpFrames + kMeasuredFrames) / kRate;
        const double lasts = kClipSeconds / std::abs(c.pitch);
        // listen() has already played about 0.193 s. At double speed that leaves 0.25 - 0.193 -
        // 0.02 = 0.037 s, so the shortest case still has time to render; a longer warm-up or
        // measurement would use it up.
        w.render_seconds(lasts - played - kMargin);
        EXPECT_TRUE(w.audio.voice_playing(v));
        // Goes from one margin before the end to one margin after it.
        w.render_seconds(2 * kMargin);
        EXPECT_FALSE(w.audio.voice_playing(v));
        w.audio.stop_voice(v);
    }
}

// Nothing is rendered in this test, so no voice can reach its end; one that stops playing was
// stopped or had its slot taken.
TEST(OpenAlAudio, WhenThePoolRunsOutTheOldestOneShotIsTaken) {
    LoopbackWorld w;
    SKIP_WITHOUT_LOOPBACK(w);
    VoiceSettings looping;
    looping.loop = true;
    const VoiceSettings once;
    const SoundRef tone{"tone"};

    // The very first voice is a loop, older than both shots. That separates taking the oldest
    // one-shot from taking the oldest voice.
    std::vector<VoiceId> loops{w.audio.start_voice(tone, "Music", Vec3(0), looping)};
    const VoiceId oldest_shot = w.audio.start_voice(tone, "Gun", Vec3(0), once);
    const VoiceId newer_shot = w.audio.start_voice(tone, "Gun", Vec3(0), once);
    // Starts at 3 because one loop and two shots are already playing; the loops then fill the rest
    // of the pool.
    for (std::size_t i = 3; i < OpenAlAudio::kVoiceCount; ++i)
        loops.push_back(w.audio.start_voice(tone, "Fan", Vec3(0), looping));
    ASSERT_EQ(w.audio.voices_in_use(), OpenAlAudio::kVoiceCount);

    const VoiceId extra = w.audio.start_voice(tone, "Door", Vec3(0), once);
    EXPECT_TRUE(w.audio.voice_playing(extra));
    EXPECT_FALSE(w.audio.voice_playing(oldest_shot));
    EXPECT_TRUE(w.audio.voice_playing(newer_shot));
    EXPECT_TRUE(std::all_of(loops.begin(), loops.end(), [&](VoiceId v) { return w.audio.voice_playing(v); }));

    // Only loops left to take: the oldest of them goes.
    w.audio.stop_voice(newer_shot);
    // With both shots stopped, the two loops started next leave a full pool of loops alone.
    w.audio.stop_voice(extra);
    loops.push_back(w.audio.start_voice(tone, "Fan", Vec3(0), looping));
    loops.push_back(w.audio.start_voice(tone, "Fan", Vec3(0), looping));
    ASSERT_EQ(w.audio.voices_in_use(), OpenAlAudio::kVoiceCount);
    const VoiceId last = w.audio.start_voice(tone, "Fan", Vec3(0), looping);
    EXPECT_TRUE(w.audio.voice_playing(last));
    EXPECT_FALSE(w.audio.voice_playing(loops.front()));
    EXPECT_TRUE(w.audio.voice_playing(loops[1]));
}

// Here the voice belongs to a component, so its position comes from the object and reaches the
// audio when the world steps.
TEST(OpenAlAudio, SoundSourcesFollowTheirObjectAndStopWithTheirScene) {
    LoopbackWorld w;
    SKIP_WITHOUT_LOOPBACK(w);
    SceneObject& radio = w.t.world.create_object("Radio");
    radio.transform().set_position(Vec3(0, 0, 1));
    auto& source = w.t.world.add_component<SoundSource>(radio);
    source.clip = SoundRef{"tone"};
    source.loop = true;
    source.spatialBlend = 1.0f;
    source.play();
    w.t.step();
    ASSERT_TRUE(source.is_playing());
    const float near = w.listen().both();
    radio.transform().set_position(Vec3(0, 0, 20));
    w.t.step();
    // From 1 m to 20 m the gain drops to 1/20, with the source's rolloff and distances left at
    // their defaults.
    EXPECT_NEAR(w.listen().both() / near, 0.05f, 0.005f);

    // A sound played at a position outlives the scene; the scene's own sources do not.
    w.audio.play_clip_at(SoundRef{"tone"}, Vec3(0, 0, 1), 1.0f);
    EXPECT_EQ(w.audio.voices_in_use(), 2u);
    // radio and source belong to the scene that ends here, so neither is used after this.
    w.t.world.begin_scene("next");
    w.t.step();
    EXPECT_EQ(w.audio.voices_in_use(), 1u);
}

// A clip that cannot play gives voice id 0 and takes no slot, while its length is still read
// wherever the headers allow it.
TEST(OpenAlAudio, ClipsThatCannotPlayAreSilentAndReportedOnce) {
    struct Case {
        const char* what;
        std::string bytes;
        float seconds; // clip_length: from the headers, as headless runs see it
    };
    using testing::WavBytes;
    // The lengths are data bytes over bytes per second: 1000 / (4 * 1000) = 0.25 for 32-bit mono,
    // 3000 / (3 * 1000) = 1 for 24-bit mono and 6000 / (3 * 2 * 1000) = 1 for three channels. Cut
    // at 30 bytes, the first one ends inside its format chunk and has no length to give.
    const Case cases[] = {
        {"cut inside the headers", WavBytes::pcm8(8000, 10).substr(0, 30), 0.0f},
        {"32-bit float", WavBytes{}.riff().fmt(3, 1, 1000, 32).chunk("data", 1000).bytes, 0.25f},
        {"24-bit", WavBytes{}.riff().fmt(1, 1, 1000, 24).chunk("data", 3000).bytes, 1.0f},
        {"three channels", WavBytes{}.riff().fmt(1, 3, 1000, 16).chunk("data", 6000).bytes, 1.0f},
    };
    LoopbackWorld w;
    SKIP_WITHOUT_LOOPBACK(w);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundRef bad{"bad" + std::to_string(n++)};
        w.content.sound(bad.name, c.bytes);
        // Empties the log so that the count below covers this case alone: three calls on the same
        // clip, one line.
        w.t.world.log().clear();
        EXPECT_EQ(w.audio.start_voice(bad, "Radio", Vec3(0), VoiceSettings{}), 0u);
        w.audio.play_clip_at(bad, Vec3(0), 1.0f);
        EXPECT_FLOAT_EQ(w.audio.clip_length(bad), c.seconds);
        EXPECT_EQ(w.audio.voices_in_use(), 0u);
        const auto lines = w.t.runtime_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr(bad.name + ".wav"));
    }
    EXPECT_FLOAT_EQ(w.audio.clip_length(SoundRef{"blip"}), 0.1f);
    // Followed as a path, this name would lead back to the good tone, so the 0 shows that a name
    // may not climb out of its folder. A reference without a name gets no voice either.
    EXPECT_EQ(w.audio.start_voice(SoundRef{"../sounds/tone"}, "Radio", Vec3(0), VoiceSettings{}), 0u);
    EXPECT_EQ(w.audio.start_voice(SoundRef{}, "Radio", Vec3(0), VoiceSettings{}), 0u);
}

TEST(OpenAlAudio, EveryBundledClipLoadsAndPlays) {
    testing::TestWorld t(registry(), {"level0"}, testing::source_dir() / "content");
    OpenAlAudio audio(t.world, AudioOutput::Loopback);
    // Checked by hand because the skip macro expects a LoopbackWorld, and this test needs a world
    // rooted in the real content folder.
    if (!audio.sounding()) GTEST_SKIP() << "no loopback audio device here";
    ServiceHandle installed = t.world.install<AudioService>(audio);
    std::size_t clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(testing::source_dir() / "content" / "sounds")) {
        if (entry.path().extension() != ".wav") continue;
        const SoundRef clip{entry.path().stem().string()};
        SCOPED_TRACE(clip.name);
        ++clips;
        EXPECT_GT(audio.clip_length(clip), 0.0f);
        const VoiceId v = audio.start_voice(clip, "Radio", Vec3(0), VoiceSettings{});
        EXPECT_TRUE(audio.voice_playing(v));
        audio.stop_voice(v);
    }
    // Without this, an empty folder would pass with nothing checked.
    EXPECT_GT(clips, 0u);
    // The streamed message is evaluated on failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(t.runtime_lines().empty()) << t.runtime_lines().front();
}

// Without a device every call is a no-op and the traced run reads as it does headless.
TEST(OpenAlAudio, WithoutADeviceItIsSilentButKeepsTheRecordingBackendsTrace) {
    LoopbackWorld w(AudioOutput::Silent);
    EXPECT_FALSE(w.audio.sounding());
    EXPECT_TRUE(w.t.runtime_lines().empty()); // asked for: nothing to report
    // Drops what building the world traced, so the exact list below holds just the calls that
    // follow.
    w.t.trace.clear();
    w.audio.set_listener_volume(0.5f);
    // Setting the same volume again adds no second trace entry.
    w.audio.set_listener_volume(0.5f);
    // The request is traced although no voice starts and the id is 0.
    EXPECT_EQ(w.audio.start_voice(SoundRef{"tone"}, "Radio", Vec3(0), VoiceSettings{}), 0u);
    w.audio.play_clip_at(SoundRef{"blip"}, Vec3(1, 0, 2.5f), 1.0f);
    EXPECT_THAT(w.t.events(), ElementsAre("volume 0.500", "sound tone Radio", "sound blip 1.000,0.000,2.500"));
    EXPECT_FLOAT_EQ(w.audio.clip_length(SoundRef{"tone"}), 1.0f);
    EXPECT_FLOAT_EQ(w.audio.listener_volume(), 0.5f);
    // Filled with ones to show that render_samples writes silence over the buffer even when it
    // returns false.
    std::vector<float> mix(8, 1.0f);
    EXPECT_FALSE(w.audio.render_samples(mix));
    EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](float s) { return s == 0.0f; }));
    w.t.step();

    // A device that will not open says so once, and the game goes on.
    LoopbackWorld device(AudioOutput::Device);
    // Whether a device opens depends on the machine running the test, so both outcomes are
    // accepted as long as the log agrees with sounding().
    EXPECT_EQ(device.t.runtime_lines().size(), device.audio.sounding() ? 0u : 1u);
    if (!device.audio.sounding()) {
        EXPECT_THAT(device.t.runtime_lines()[0], HasSubstr("sound is off"));
    }
}

} // namespace
} // namespace fieldops
