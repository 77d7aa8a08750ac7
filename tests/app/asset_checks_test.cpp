/*
 * Checks that loading a scene also validates the animations, sounds, meshes and textures its
 * components name, and that each problem is reported where it can be mended. A test writes good
 * and bad assets into a scratch content folder, then load() builds a fresh world over it with the
 * asset check installed and returns the load result. Animation problems are placed by line and
 * column in the animation's own file, mesh and texture problems in the scene text at the field
 * naming the asset. The last test covers links that lead out of the folder.
 */
#include "app/asset_checks.hpp"

#include "app/registration.hpp"
#include "host/audio/wav_writer.hpp"
#include "host/core/file_read.hpp"
#include "host/mesh/gltf_test_files.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::HasSubstr;
using testing::ScratchContent;
using testing::TestWorld;

// Its track drives a Picture, yet it is later loaded on an object without one and gives no
// problem: a track is checked against the registered component types, not against what the object
// carries.
const char* const kGoodController = R"({ "parameters": { "Go": "trigger" },
  "layers": [ { "states": [ { "name": "A" }, { "name": "B",
    "tracks": [ { "field": "Picture.color.a", "keys": [[0, 0], [1, 1]] } ] } ],
    "transitions": [ { "from": "A", "to": "B", "when": [["Go"]] } ] } ] })";

// An empty string means no problems, which lets a test compare with "" and print the problems when
// it fails.
std::string problems_text(const LoadResult& r) {
    std::string s;
    for (const SourceProblem& p : r.problems) s += p.text + "\n";
    return s;
}

// 1-based line and column of the first `at` in text.
std::pair<int, int> position_of(const std::string& text, const std::string& at) {
    const std::size_t offset = text.find(at);
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') ++line, line_start = i + 1;
    return {line, static_cast<int>(offset - line_start) + 1};
}

// One object "a" whose component names the asset; the validator's check installed, as fieldops-check runs.
class AssetChecksTest : public ::testing::Test {
protected:
    LoadResult load(const std::string& component) {
        // Each load gets its own world over the same folder, so a test may write files between two
        // loads.
        TestWorld w(game_registry(), {"level0"}, content_.dir());
        // The handle is kept in a local until load_text() has returned, so the check is installed
        // for the whole load.
        const ServiceHandle installed = w.world.install<AssetCheck>(check_);
        // The text stays on one line as long as the component does, which the column checks
        // further down rely on.
        return w.load_text(R"({"objects": [{"id": "a", "components": [)" + component + "]}]}");
    }

    // The folder and the check last for one test and are shared by its loads. As tests rewrite
    // anims/rig.json between loads, the check has to judge the file as it is now.
    ScratchContent content_;
    FormatAssetCheck check_{game_registry()};
};

// Every case must stop the load, leaving no scene, and place its message at the exact spot in the
// file. In the last case "layers" appears twice; the search text includes the opening brace so
// that it matches the second one, which is where the repeat is reported.
TEST_F(AssetChecksTest, ABadAnimationIsReportedInItsOwnFile) {
    struct Case {
        const char* asset;
        const char* at; // where in the asset the problem sits
        const char* message;
    };
    // The typo that kept Mission1 from handing over: "At" for "at".
    const Case controllers[] = {
        {R"({ "layers": [ { "states": [ { "name": "A", "events": [ { "At": 1.0, "call": "Done" } ] } ] } ] })",
         "\"At\"", "unknown key \"At\" in an event"},
        {R"({ "layers": [ { "states": [ { "name": "A",
  "tracks": [ { "field": "Picture.colour.a", "keys": [[0, 1]] } ] } ] } ] })",
         "\"Picture.colour", "track Picture.colour.a: Picture has no field \"colour\""},
        {R"({ "layers": [ { "states": [ { "name": "A",
  "tracks": [ { "field": "Pictur.color.a", "keys": [[0, 1]] } ] } ] } ] })",
         "\"Pictur.", "track Pictur.color.a: no component type \"Pictur\""},
        {R"({ "layers": [ { "states": [ { "name": "A" } ] },
  { "states": [ { "name": "B", "tracks": [ { "field": "Picture.color.q", "keys": [[0, 1]] } ] } ] } ] })",
         "\"Picture.color.q", "track Picture.color.q: Picture.color has no float there"},
        // An object's own transform drives only a part of its position.
        {R"({ "layers": [ { "states": [ { "name": "A",
  "tracks": [ { "field": "Door/Transform.scale.y", "keys": [[0, 1]] } ] } ] } ] })",
         "\"Door/Transform.scale", "track Door/Transform.scale.y: Transform drives position.x, .y or .z only"},
        {R"({ "layers": [], "layers": [ { "states": [ { "name": "A" } ] } ] })", "\"layers\": [ {",
         "this key appears twice"},
    };
    for (const Case& c : controllers) {
        SCOPED_TRACE(c.asset);
        content_.write("anims/rig.json", c.asset);
        const LoadResult r = load(R"({"type": "StateMachine", "controller": "anim:rig"})");
        EXPECT_EQ(r.scene, nullptr);
        // Searched for by message, since a case may report other problems besides the one it is
        // about.
        const auto found = std::find_if(r.problems.begin(), r.problems.end(), [&](const SourceProblem& p) {
            return p.text.find(c.message) != std::string::npos;
        });
        ASSERT_NE(found, r.problems.end()) << problems_text(r);
        const auto [line, column] = position_of(c.asset, c.at);
        // The file must be the animation itself, not the scene that refers to it.
        EXPECT_EQ(found->file, (content_.dir() / "anims" / "rig.json").string());
        EXPECT_EQ(std::make_pair(found->line, found->column), std::make_pair(line, column)) << found->text;
    }
}

// The component decides how an "anim:" file is read. The same rig.json is refused under a
// ClipPlayer, where "parameters" is an unknown key, and accepted under a StateMachine.
TEST_F(AssetChecksTest, AClipPlayerReadsItsAnimsAsClips) {
    const std::string clip = R"({ "name": "wave", "length": 0.5,
  "tracks": [ { "field": "Picture.alpha", "keys": [[0, 1]] } ] })";
    content_.write("anims/wave.json", clip);
    const LoadResult r = load(R"({"type": "ClipPlayer", "clips": ["anim:wave"]}, {"type": "Picture"})");
    ASSERT_EQ(r.problems.size(), 1u) << problems_text(r);
    // The bad track stands on the second line of the clip, so this is a position in wave.json; the
    // scene text has only one line.
    EXPECT_EQ(r.problems[0].line, 2);
    EXPECT_THAT(r.problems[0].text, HasSubstr("track Picture.alpha: Picture has no field \"alpha\""));

    content_.write("anims/rig.json", kGoodController); // a controller is not a clip
    EXPECT_THAT(problems_text(load(R"({"type": "ClipPlayer", "clips": ["anim:rig"]})")),
                HasSubstr("unknown key \"parameters\" in a clip"));
    EXPECT_EQ(problems_text(load(R"({"type": "StateMachine", "controller": "anim:rig"})")), "");
}

// The content decides, not the file name. The bad sound is named by two components and must give
// two problems, so that each place to mend is listed and not just the first.
TEST_F(AssetChecksTest, ASoundIsAWavFileAndEveryUseOfABadOneIsReported) {
    content_.sound("good", testing::WavBytes::pcm8(8000, 800));
    content_.write("sounds/renamed.wav", "ID3\x03 an mp3 under a wav name");
    EXPECT_EQ(problems_text(load(R"({"type": "SoundSource", "clip": "sound:good"})")), "");
    const LoadResult r =
        load(R"({"type": "SoundSource", "clip": "sound:renamed"}, {"type": "SoundSource", "clip": "sound:renamed"})");
    ASSERT_EQ(r.problems.size(), 2u) << problems_text(r);
    for (const SourceProblem& p : r.problems)
        EXPECT_THAT(p.text, HasSubstr("SoundSource.clip: \"renamed.wav\" is not a WAV sound: not a RIFF/WAVE file"));
}

// A mesh is read whole and a texture's header and pixels decoded; a bad one is reported at the field naming it.
TEST_F(AssetChecksTest, MeshesAreGltfFilesAndTexturesPngPicturesWithinLimits) {
    content_.write("meshes/floor.gltf", testing::gltf_floor(2).dump());
    // Valid JSON but no glTF, so it gets past the parser and has to be refused for its content.
    content_.write("meshes/scene.gltf", R"({"objects": []})");
    // One triangle with three vertices, whose last index is 9 where only 0 to 2 exist.
    content_.write("meshes/holey.gltf", testing::gltf_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 9}).dump());
    std::string problem;
    content_.write("textures/logo.png",
                   read_whole_file(testing::source_dir() / "content" / "textures" / "logo.png", problem).value_or(""));
    // A header that claims a picture of 9000 px a side: refused before any pixel is read.
    std::string huge = read_whole_file(testing::fixtures_dir() / "textures" / "wall.png", problem).value_or("");
    // In a PNG the width and the height are two big-endian 32-bit numbers at bytes 16 to 23;
    // 0x2328 is 9000. The length 8 is passed because the string starts with a zero byte, where a
    // plain literal would end.
    huge.replace(16, 8, std::string("\0\0\x23\x28\0\0\x23\x28", 8));
    content_.write("textures/huge.png", huge);
    content_.write("textures/photo.png", "\xFF\xD8\xFF\xE0 a JPEG under a PNG name");

    const std::string good = R"({"type": "Model", "mesh": "mesh:floor"}, {"type": "Picture", "texture": "texture:logo"},
        {"type": "Collider", "shape": "mesh", "mesh": "mesh:floor"})";
    EXPECT_EQ(problems_text(load(good)), "");
    struct Case {
        std::string component;
        const char* problem;
    };
    // Each message opens with the component and field, then gives the file name and the reason.
    for (const Case& c : {
             Case{R"({"type": "Model", "mesh": "mesh:scene"})",
                  "Model.mesh: \"scene.gltf\" is not a glTF mesh: not a glTF 2.0 file: "},
             Case{R"({"type": "Collider", "shape": "mesh", "mesh": "mesh:holey"})",
                  "Collider.mesh: \"holey.gltf\" is not a glTF mesh: index 9 is past the 3 vertices"},
             Case{R"({"type": "Picture", "texture": "texture:huge"})",
                  "Picture.texture: \"huge.png\" is not a readable PNG: 9000 x 9000 px is larger than 8192 px a side"},
             Case{R"({"type": "Picture", "texture": "texture:photo"})",
                  "Picture.texture: \"photo.png\" is not a readable PNG: not a PNG file"},
         }) {
        SCOPED_TRACE(c.component);
        // Must match the text that load() builds, as the expected column is worked out from it.
        const std::string text = R"({"objects": [{"id": "a", "components": [)" + c.component + "]}]}";
        const LoadResult r = load(c.component);
        ASSERT_EQ(r.problems.size(), 1u) << problems_text(r);
        EXPECT_THAT(r.problems[0].text, HasSubstr(c.problem));
        EXPECT_EQ(r.problems[0].line, 1);
        // The last `: "` in the component comes before the asset name, and two characters on is
        // its opening quote. For mesh:scene the component starts at column 41 and the quote lies
        // 26 further, so column 67 is expected.
        EXPECT_EQ(r.problems[0].column,
                  position_of(text, c.component).second + static_cast<int>(c.component.rfind(": \"") + 2));
    }
}

// The files outside are a proper sound and a proper prefab, so their place is the only reason to
// refuse them. The test ends by removing their folder itself, because it lies beside the scratch
// folder and not in it.
TEST_F(AssetChecksTest, ALinkLeadingOutsideTheContentFolderIsRefused) {
    const std::filesystem::path outside = content_.dir().parent_path() / (content_.dir().filename().string() + "_out");
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "loud.wav", std::ios::binary) << testing::WavBytes::pcm8(8000, 800);
    std::ofstream(outside / "crate.json") << R"({"id": "crate"})";
    std::filesystem::create_symlink(outside / "loud.wav", content_.dir() / "sounds" / "loud.wav");
    // Only the prefabs folder is made here; the link above relies on the scratch content having a
    // sounds folder from the start.
    std::filesystem::create_directories(content_.dir() / "prefabs");
    std::filesystem::create_symlink(outside / "crate.json", content_.dir() / "prefabs" / "crate.json");
    // A link that stays inside is fine.
    content_.sound("good", testing::WavBytes::pcm8(8000, 800));
    std::filesystem::create_symlink(content_.dir() / "sounds" / "good.wav", content_.dir() / "sounds" / "alias.wav");

    EXPECT_EQ(problems_text(load(R"({"type": "SoundSource", "clip": "sound:alias"})")), "");
    EXPECT_THAT(problems_text(load(R"({"type": "SoundSource", "clip": "sound:loud"})")),
                HasSubstr("SoundSource.clip: \"sound:loud\" leads outside the content folder"));
    {
        // No asset check is installed in this world, so the refusal of the prefab comes from the
        // loading itself.
        TestWorld w(game_registry(), {"level0"}, content_.dir());
        EXPECT_THAT(problems_text(w.load_text(R"({"objects": [{"id": "c", "prefab": "crate"}]})")),
                    HasSubstr("\"crate\" leads outside the content folder"));
    }
    std::filesystem::remove_all(outside);
}

} // namespace
} // namespace fieldops
