/*
 * Runs RecordingAudio inside a small test world and compares what it keeps with what it reports.
 * Requests come in through play_clip_at, a SoundSource or the service itself. The outcome is then
 * read from the sound records, the count of playing voices, the world's event trace and its
 * runtime lines. Time moves by stepping the world, so a voice's end is checked in game time.
 */
#include "host/audio/audio_components.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/audio/sound_source.hpp"

#include "support/test_world.hpp"
#include "wav_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Picked up in its first frame: plays its sound where it lies and removes itself, as a pickup does.
class Pickup final : public Component {
public:
    SoundRef sound;
    static void describe(ClassInfo<Pickup>& c) { c.field("sound", &Pickup::sound); }

protected:
    void update() override {
        play_clip_at(world(), sound, transform().position(), 0.8f);
        world().destroy(&owner());
    }
};

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_audio_components(reg);
        reg.add<Pickup>("Pickup");
        return reg;
    }();
    return r;
}

// A world on a scratch content folder whose "half" clip lasts 0.5 s, stepping 1/8 s frames.
struct AudioWorld {
    // Members are built in declaration order: the content folder must exist before the world takes
    // its path, and the world before the audio. The clip is 4000 frames at 8000 Hz, which gives
    // 0.5 s.
    AudioWorld() : t(registry(), {"level0"}, content.dir(), 0.125), audio(t.world) {
        content.sound("half", testing::WavBytes::pcm8(8000, 4000));
    }
    testing::ScratchContent content;
    testing::TestWorld t;
    RecordingAudio audio;
    // Declared last so that it is destroyed first, while the audio and the world it refers to
    // still exist.
    ServiceHandle installed = t.world.install<AudioService>(audio);
};

TEST(RecordingAudio, ListenerVolumeIsTracedOnlyWhenItChanges) {
    AudioWorld w;
    // Values are clamped to 0..1 before the comparison: 2.0 becomes 1.0 and is traced, so the
    // following 1.0 is no change. Likewise -1.0 becomes 0.0 and the 0.0 after it is silent. The
    // leading 1.0 equals the starting volume.
    for (float v : {1.0f, 0.5f, 0.5f, 2.0f, 1.0f, -1.0f, 0.0f, 0.25f}) w.audio.set_listener_volume(v);
    EXPECT_THAT(w.t.events(), ElementsAre("volume 0.500", "volume 1.000", "volume 0.000", "volume 0.250"));
    EXPECT_FLOAT_EQ(w.audio.listener_volume(), 0.25f);
}

TEST(RecordingAudio, SoundAtAPositionOutlivesTheObjectThatPlayedIt) {
    AudioWorld w;
    SceneObject& crate = w.t.world.begin_scene("level").create_object("Crate");
    crate.transform().set_position({1.0f, 0.5f, -2.25f});
    w.t.world.add_component<Pickup>(crate).sound = SoundRef{"half"};

    w.t.step(); // t=0: played, then the crate goes at the end of the frame
    ASSERT_EQ(w.t.world.find("Crate"), nullptr);
    ASSERT_EQ(w.audio.records().size(), 1u);
    const SoundRecord& r = w.audio.records()[0];
    EXPECT_EQ(r.clip, "half");
    EXPECT_EQ(r.source, "");
    EXPECT_EQ(r.position, Vec3(1.0f, 0.5f, -2.25f));
    EXPECT_FLOAT_EQ(r.volume, 0.8f);
    EXPECT_FLOAT_EQ(r.spatial_blend, 1.0f);
    EXPECT_DOUBLE_EQ(r.time, 0.0);
    EXPECT_THAT(w.t.events(), ElementsAre("scene level -1", "sound half 1.000,0.500,-2.250", "destroy Crate"));

    w.t.step(3); // t=0.375: still within its 0.5 s
    EXPECT_EQ(w.audio.voices_playing(), 1u);
    w.t.step(); // t=0.5: over
    EXPECT_EQ(w.audio.voices_playing(), 0u);
}

TEST(RecordingAudio, ClipLengthsComeFromTheContentsSoundFiles) {
    AudioWorld w;
    // Twenty bytes hold the 12-byte RIFF header and the fmt chunk's id and size, but nothing of
    // its 16-byte body.
    w.content.sound("broken", testing::WavBytes::pcm8(8000, 10).substr(0, 20));
    testing::TestWorld fixtures(registry());
    RecordingAudio bundled(fixtures.world);
    EXPECT_FLOAT_EQ(bundled.clip_length(SoundRef{"beep"}), 0.001f); // 8 frames at 8 kHz

    EXPECT_FLOAT_EQ(w.audio.clip_length(SoundRef{"half"}), 0.5f);
    EXPECT_EQ(w.audio.clip_length(SoundRef{}), 0.0f);
    // This path would lead to the existing half.wav, so the zero comes from refusing the name.
    EXPECT_EQ(w.audio.clip_length(SoundRef{"../sounds/half"}), 0.0f);
    EXPECT_EQ(w.audio.clip_length(SoundRef{"broken"}), 0.0f);
    EXPECT_EQ(w.audio.clip_length(SoundRef{"broken"}), 0.0f); // asked again: reported once
    EXPECT_EQ(w.audio.clip_length(SoundRef{"absent"}), 0.0f);
    const auto lines = w.t.runtime_lines();
    // Four different clips gave zero, but the empty reference is not reported.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], HasSubstr("not a clip name"));
    EXPECT_THAT(lines[1], HasSubstr("broken.wav"));
    EXPECT_THAT(lines[2], HasSubstr("absent.wav"));
}

TEST(RecordingAudio, ADamagedClipIsRecordedButPlaysAsSilence) {
    AudioWorld w;
    // Zero channels make the header invalid although the data chunk is complete.
    w.content.sound("broken", testing::WavBytes{}.riff().fmt(1, 0, 8000, 8).chunk("data", 8).bytes);
    SceneObject& o = w.t.world.begin_scene("level").create_object("Radio");
    auto& source = w.t.world.add_component<SoundSource>(o);
    source.playOnStart = false;
    source.clip = SoundRef{"broken"};
    source.loop = true;
    w.t.step();
    w.t.trace.clear();
    source.play();
    EXPECT_FALSE(source.is_playing());
    EXPECT_EQ(w.audio.records().size(), 1u);
    EXPECT_THAT(w.t.events(), ElementsAre("sound broken Radio"));
    // A second play must not report the same damage again.
    source.play();
    EXPECT_EQ(w.t.runtime_lines().size(), 1u);
}

TEST(RecordingAudio, AnEmptyClipPlaysNothing) {
    AudioWorld w;
    // Unlike a damaged clip, an empty reference leaves neither a record nor an event.
    w.audio.play_clip_at(SoundRef{}, Vec3(0.0f), 1.0f);
    EXPECT_TRUE(w.audio.records().empty());
    EXPECT_THAT(w.t.events(), IsEmpty());
}

} // namespace
} // namespace fieldops
