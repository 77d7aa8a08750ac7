/*
 * Plays a sound through a one-shot component into a recording audio service and reads back what
 * arrived there. Both cases share one world and one recorder, so records pile up and each case
 * looks at the newest one.
 */
#include "host/framework/one_shot_audio.hpp"

#include "weapons_rig.hpp"

namespace fieldops::testing {
namespace {

TEST(OneShotAudio, PlaysAtAPositionWithItsOwnVolumeOnTop) {
    TestWorld t(rig_registry());
    RecordingAudio audio(t.world);
    const ServiceHandle installed = t.world.install<AudioService>(audio);
    SceneObject& sounds = t.world.begin_scene("level").create_object("Sounds");
    OneShotAudio& one_shot = t.world.add_component<OneShotAudio>(sounds);
    one_shot.volume = 0.5f;

    const struct {
        const char* what;
        float pitch, blend;
    } cases[] = {{"plain positional, as pick-ups play", 1.0f, 1.0f}, {"pitched and half flat", 1.5f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = audio.records().size();
        one_shot.PlayOneShotAt(SoundRef{"pickup"}, {1, 2, 3}, 0.75f, c.blend, c.pitch);
        // Ends the test here if nothing was recorded, since back() would then read an empty list
        // or the previous case's record.
        ASSERT_EQ(audio.records().size(), before + 1);
        const SoundRecord& played = audio.records().back();
        EXPECT_EQ(played.clip, "pickup");
        EXPECT_EQ(played.source, "") << "not tied to an object that may go";
        EXPECT_EQ(played.position, (Vec3{1, 2, 3}));
        // The component's 0.5 times the call's 0.75; pitch and blend do not change it.
        EXPECT_FLOAT_EQ(played.volume, 0.375f);
        EXPECT_FLOAT_EQ(played.pitch, c.pitch);
        EXPECT_FLOAT_EQ(played.spatial_blend, c.blend);
    }
    t.world.end_scene();
}

} // namespace
} // namespace fieldops::testing
