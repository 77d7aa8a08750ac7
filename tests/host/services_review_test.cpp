#include "host/anim/anim_components.hpp"
#include "host/anim/anim_library.hpp"
#include "host/anim/clip_player.hpp"
#include "host/audio/audio_components.hpp"
#include "host/audio/recording_audio.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fieldops {
namespace {

class Counter final : public Component {
public:
    int ticks = 0;
    static void describe(ClassInfo<Counter>& c) { c.op("Tick", &Counter::Tick); }
    void Tick() { ++ticks; }
};

// A content folder of its own, removed when the test ends.
struct TempContent {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fieldops_review_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempContent() { std::filesystem::create_directories(dir / "anims"); }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& relative, const std::string& text) const { std::ofstream(dir / relative) << text; }
};

const Registry& anim_review_registry() {
    static const Registry registry = [] {
        Registry r;
        register_anim_components(r);
        r.add<Counter>("Counter");
        return r;
    }();
    return registry;
}

// A looping clip whose length is above zero but far below a frame must not spin a frame away: each
// frame stays bounded however many loops the step covers.
TEST(ServicesReview, LoopingClipOfTinyLengthKeepsFramesBounded) {
    const TempContent content;
    content.write("anims/blink.json", R"({ "name": "Blink", "length": 1e-30, "loop": true,
                                           "events": [ { "at": 0.5, "call": "Tick" } ] })");
    AnimLibrary library{content.dir};
    testing::TestWorld t{anim_review_registry(), {"level0"}, content.dir};
    const ServiceHandle installed = t.world.install<AnimLibrary>(library);
    const LoadResult r = t.load_text(R"({ "objects": [
      { "id": "Lamp", "components": [ { "type": "ClipPlayer", "clips": ["anim:blink"], "playOnStart": true },
                                      { "type": "Counter" } ] } ] })");
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    t.step(3);
    SceneObject* lamp = t.world.find_path("Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->get_component<ClipPlayer>()->is_playing());
    EXPECT_GT(lamp->get_component<Counter>()->ticks, 0);
}

const Registry& audio_review_registry() {
    static const Registry registry = [] {
        Registry r;
        register_audio_components(r);
        return r;
    }();
    return registry;
}

// A looping source told to play while its object is switched off, or while it is disabled, is never
// deactivated, so nothing would ever stop its voice: it would sound on after the object is gone.
TEST(ServicesReview, ASourceThatIsOffDoesNotStartAVoiceThatOutlivesIt) {
    for (const bool object_off : {true, false}) {
        SCOPED_TRACE(object_off ? "inactive object" : "disabled source");
        testing::TestWorld t{audio_review_registry()};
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
