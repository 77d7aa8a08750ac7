#include "host/audio/audio_components.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"

#include "support/test_world.hpp"
#include "wav_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_audio_components(reg);
        return reg;
    }();
    return r;
}

// A scratch content folder with a 0.5 s "half" and a 0.25 s "quarter" clip, 1/8 s frames, and one
// "Speaker/Horn" object carrying a source that waits to be told.
struct SourceWorld {
    SourceWorld() : t(registry(), {"level0"}, content.dir(), 0.125), audio(t.world) {
        content.sound("half", testing::WavBytes::pcm8(8000, 4000));
        content.sound("quarter", testing::WavBytes::pcm8(8000, 2000));
        Scene& scene = t.world.begin_scene("level");
        horn = &scene.create_object("Horn", &scene.create_object("Speaker"));
        source = &t.world.add_component<SoundSource>(*horn);
        source->playOnStart = false;
        source->clip = SoundRef{"half"};
        t.step(); // t=0
        t.trace.clear();
    }
    testing::ScratchContent content;
    testing::TestWorld t;
    RecordingAudio audio;
    // Withdrawn before the world goes: the sources that stop as the world tears down must not reach it.
    ServiceHandle installed = t.world.install<AudioService>(audio);
    SceneObject* horn = nullptr;
    SoundSource* source = nullptr;
};

// Whether the source sounds at each of the next frames.
std::vector<bool> playing_over(SourceWorld& w, int frames) {
    std::vector<bool> out;
    for (int i = 0; i < frames; ++i) {
        w.t.step();
        out.push_back(w.source->is_playing());
    }
    return out;
}

TEST(SoundSource, PlaysForItsClipsLengthInGameTime) {
    SourceWorld w;
    w.source->volume = 0.7f;
    w.source->spatialBlend = 1.0f;
    w.source->play(); // t=0, ends at 0.5
    EXPECT_TRUE(w.source->is_playing());
    EXPECT_THAT(playing_over(w, 5), ElementsAre(true, true, true, false, false));
    ASSERT_EQ(w.audio.records().size(), 1u);
    const SoundRecord& r = w.audio.records()[0];
    EXPECT_EQ(r.clip, "half");
    EXPECT_EQ(r.source, "Speaker/Horn");
    EXPECT_FLOAT_EQ(r.volume, 0.7f);
    EXPECT_FLOAT_EQ(r.spatial_blend, 1.0f);
    EXPECT_THAT(w.t.events(), ElementsAre("sound half Speaker/Horn"));
}

TEST(SoundSource, PlayRestartsAndStopSilences) {
    SourceWorld w;
    w.source->play();
    w.t.step(3);      // t=0.375
    w.source->play(); // ends at 0.875 instead of 0.5
    EXPECT_THAT(playing_over(w, 4), ElementsAre(true, true, true, false));
    w.source->play();
    w.t.step();
    w.source->stop();
    EXPECT_FALSE(w.source->is_playing());
    EXPECT_EQ(w.audio.voices_playing(), 0u);
    EXPECT_EQ(w.audio.records().size(), 3u);
}

TEST(SoundSource, LoopingPlaysUntilStoppedAndPitchShortensAClip) {
    SourceWorld w;
    w.source->loop = true;
    w.source->play();
    w.t.step(20);
    EXPECT_TRUE(w.source->is_playing());
    w.source->stop();
    EXPECT_FALSE(w.source->is_playing());

    w.source->loop = false;
    w.source->pitch = 2.0f; // 0.5 s at double speed
    w.source->play();
    EXPECT_THAT(playing_over(w, 2), ElementsAre(true, false));
}

TEST(SoundSource, OneShotsPlayOverTheClipAndStopEndsThemToo) {
    SourceWorld w;
    w.source->volume = 0.8f;
    w.source->loop = true;
    w.source->play();
    w.source->play_one_shot(SoundRef{"quarter"}, 0.5f);
    w.source->play_one_shot(SoundRef{"quarter"}, 0.5f); // overlaps the first, cuts nothing
    EXPECT_EQ(w.audio.voices_playing(), 3u);
    ASSERT_EQ(w.audio.records().size(), 3u);
    EXPECT_FLOAT_EQ(w.audio.records()[1].volume, 0.4f);
    EXPECT_FALSE(w.audio.records()[1].loop);
    w.t.step(2); // the one-shots are over, the loop goes on
    EXPECT_EQ(w.audio.voices_playing(), 1u);
    w.source->stop();
    EXPECT_FALSE(w.source->is_playing());

    // A one-shot alone counts as playing, until its own end.
    w.source->play_one_shot(SoundRef{"quarter"}, 1.0f);
    EXPECT_THAT(playing_over(w, 2), ElementsAre(true, false));
    EXPECT_THAT(w.t.events(), ElementsAre("sound half Speaker/Horn", "sound quarter Speaker/Horn",
                                          "sound quarter Speaker/Horn", "sound quarter Speaker/Horn"));
}

TEST(SoundSource, DeactivationSilencesItsObject) {
    SourceWorld w;
    w.source->loop = true;
    w.source->play();
    w.horn->parent()->set_active(false);
    EXPECT_FALSE(w.source->is_playing());
    EXPECT_EQ(w.audio.voices_playing(), 0u);
}

TEST(SoundSource, PlayOnStartPlaysOnEachActivation) {
    const testing::ScratchContent content;
    content.sound("half", testing::WavBytes::pcm8(8000, 4000));
    testing::TestWorld t(registry(), {"level0"}, content.dir(), 0.125);
    RecordingAudio audio(t.world);
    const ServiceHandle installed = t.world.install<AudioService>(audio);
    const auto r = t.load_text(R"({ "objects": [
        { "id": "music", "name": "LevelSound", "components": [
            { "type": "SoundSource", "clip": "sound:half", "loop": true, "volume": 0.3 } ] },
        { "id": "quiet", "components": [
            { "type": "SoundSource", "clip": "sound:half", "playOnStart": false } ] } ] })");
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    t.step();
    SceneObject* music = t.world.find("LevelSound");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->get_component<SoundSource>()->is_playing());
    EXPECT_FALSE(t.world.find("quiet")->get_component<SoundSource>()->is_playing());
    music->set_active(false);
    music->set_active(true); // a paused level's sound starts over when it comes back
    EXPECT_THAT(t.events(), ElementsAre("scene test -1", "sound half LevelSound", "active LevelSound false",
                                        "active LevelSound true", "sound half LevelSound"));
    ASSERT_EQ(audio.records().size(), 2u);
    EXPECT_FLOAT_EQ(audio.records()[0].volume, 0.3f);
}

TEST(SoundSource, WithoutAnAudioServiceItIsSilentAndSafe) {
    testing::TestWorld t(registry());
    auto& source = t.world.add_component<SoundSource>(t.world.begin_scene("level").create_object("Horn"));
    source.clip = SoundRef{"beep"};
    source.loop = true;
    t.step(); // plays on start: nowhere
    source.play();
    source.play_one_shot(SoundRef{"pickup"}, 1.0f);
    EXPECT_FALSE(source.is_playing());
    source.stop();
    play_clip_at(t.world, SoundRef{"beep"}, Vec3(0.0f));
    EXPECT_THAT(t.events(), ElementsAre("scene level -1"));
    EXPECT_THAT(t.log(), IsEmpty());
}

// A looping source told to play while its object is switched off, or while it is disabled, is never
// deactivated, so nothing would ever stop its voice: it would sound on after the object is gone.
TEST(SoundSource, ASourceThatIsOffDoesNotStartAVoiceThatOutlivesIt) {
    for (const bool object_off : {true, false}) {
        SCOPED_TRACE(object_off ? "inactive object" : "disabled source");
        testing::TestWorld t{registry()};
        RecordingAudio audio(t.world);
        const ServiceHandle installed = t.world.install<AudioService>(audio);
        Scene& scene = t.world.begin_scene("level");
        SceneObject& radio = scene.create_object("Radio");
        auto& source = t.world.add_component<SoundSource>(radio);
        source.playOnStart = false;
        source.loop = true;
        source.clip = SoundRef{"beep"};
        if (object_off) radio.set_active(false);
        else source.set_enabled(false);
        t.step();
        source.play();
        source.play_one_shot(SoundRef{"pickup"}, 1.0f);
        t.world.destroy(&radio);
        t.step(2);
        EXPECT_EQ(audio.voices_playing(), 0u);
        t.world.end_scene();
    }
}

} // namespace
} // namespace fieldops
