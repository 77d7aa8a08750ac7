/*
 * Runs a table of broken content folders through the checker or a headless game run, in this
 * process, and compares what gets printed and the exit code with what each row states. The test
 * function takes the table from rows(), has the fixture lay each row out on disk, builds the
 * command line, and captures both output streams in strings. The expected place is worked out from
 * the faulty file's own text, so a row names the offending text and seldom a line and column. The
 * small builders above the table fix how that text is laid out, so changing their line breaks
 * moves the reported positions.
 */
#include "app/command_line.hpp"
#include "app/game_run.hpp"
#include "host/audio/wav_writer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fieldops {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The hostile level designer's and the careless player's files, each with the answer the tools must give.
// Each row is a content folder (a build list of level0 and Mission2, both empty scenes, unless the row
// replaces a file), run through fieldops-check or a headless run as their command lines do.

enum class Entry {
    Check, // fieldops-check --content DIR DIR/scenes/level0.json, or the row's own arguments
    Run,   // fieldops --headless --content DIR --data-dir DATA --frames 3, then the row's arguments
};

// Files are created in list order after the default build list and scenes, so an entry with the
// same path as a default one replaces it. A link takes precedence over text: when link is set,
// text and sparse_size are not used.
struct File {
    std::string path;               // relative to the content folder; "../data/..." is the player's data folder
    std::string text = {};          // written as it is
    // Only "{root}" is substituted here; "{c}" is known to a row's args alone. A target such as
    // "/dev/zero" goes in unchanged.
    const char* link = nullptr;     // a symbolic link to this instead ("{root}" is the scratch folder)
    // Applied after text is written, so the crate row gives a file that starts with "{}" and is
    // then extended with zero bytes. 0 leaves the file at the length of its text.
    std::uintmax_t sparse_size = 0; // grown to this many bytes, unwritten
};

// Rows use designated initialisers, which have to follow the order of these members; moving a
// member means reordering the rows too.
struct Row {
    // Serves as the trace label, so a failing expectation inside the loop names the row it belongs
    // to.
    const char* fault;
    std::vector<File> files;
    const char* in; // the file the problem sits in, relative to the content folder; "" for a line without one
    std::string at; // where in that file: the first occurrence of this text ("" for 1:1)
    const char* line_col = nullptr; // or "line:col" written out, where the text alone cannot say
    // Compared as a substring, so it may stop early. The row for the sound outside the folder ends
    // at the opening quote of the link target, because that path differs from run to run.
    std::string says;
    Entry entry = Entry::Check;
    // For Check these replace the default scene path; for Run they are appended to the standard
    // options, except that a leading "--frames" also drops the default frame count.
    std::vector<std::string> args = {}; // "{c}" is the content folder, "{root}" the scratch folder
    // Expected exit code. The default 1 suits the Check rows. Run rows differ by the file at
    // fault: 0 where the run reports the problem and carries on (config.json, input.json), 2 for a
    // bad build list or input script, 1 for a broken scene.
    int code = 1;
};

constexpr std::size_t kMaxPrintedLine = 400; // characters: no echo makes a line longer than this
// 50 MiB, or 52,428,800 bytes. It stays under the 64 MiB read limit, so the scene is still read
// and the row gets as far as the message about the operation name.
constexpr std::size_t kHugeNameBytes = 50u << 20;
// 64 MiB plus one byte, 67,108,865, the smallest size that is over the limit.
constexpr std::uintmax_t kOverReadLimitBytes = (64u << 20) + 1;

std::string scene(const std::string& objects) { return "{ \"objects\": [\n" + objects + "\n] }\n"; }
// The single object is always called "a", which is why the rows can write "@a/Slider" to make a
// component refer to its own object, and why the expected messages say object "a".
std::string one(const std::string& components) {
    return scene("{ \"id\": \"a\", \"components\": [ " + components + " ] }");
}
std::string with_settings(const std::string& settings) {
    return "{ \"settings\": { " + settings + " },\n  \"objects\": [] }\n";
}
// Builds a chain n0, n1 and so on up to n(depth - 1), each the only child of the one before, with
// "leaf" at the bottom. With 129 the last numbered object is n128, which has 128 ancestors; its
// own child would be one level too deep, so the problem is expected at the children list of n128,
// the "[" just before the leaf. The second loop closes as many levels as the first one opened.
std::string nested_children(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{ \"id\": \"n" + std::to_string(i) + "\", \"children\": [\n";
    s += "{ \"id\": \"leaf\" }";
    for (int i = 0; i < depth; ++i) s += "] }";
    return scene(s);
}
// A minimal valid controller: one int parameter, one layer, one state "A". state_extra is pasted
// in directly after the state's name, so it has to be empty or begin with a comma; transitions is
// a whole JSON list.
std::string controller(const std::string& state_extra, const std::string& transitions = "[]") {
    return "{ \"parameters\": { \"AnimState\": \"int\" },\n  \"layers\": [ { \"states\": [ { \"name\": \"A\"" +
           state_extra + " } ],\n    \"transitions\": " + transitions + " } ] }\n";
}
// A sound scene whose only job is to refer to anims/fade.json. Rows that damage that file pair it
// with this scene, so the checker gets to the asset through the reference while the problem is
// reported in the asset.
const std::string kUsesFade = one(R"({ "type": "StateMachine", "controller": "anim:fade" })");
std::string script(const std::string& event) { return "{ \"events\": [\n  " + event + " ] }\n"; }

// Works on its own copy of s and replaces every occurrence. from must not be empty: an empty text
// is found at every position and the loop would not end.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, not inside it. The animation row that doubles a
    // key needs this: it replaces "name": "A" with a text that contains "name": "A" again, and
    // searching from the same place would never finish.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// "line:col" of the first `at` in text, 1-based.
std::string position_of(const std::string& text, const std::string& at) {
    // An empty at means the start of the file, 1:1. If the text is not found, the expectation on
    // the next line fails but the function goes on with offset at npos; the loop below is
    // therefore also bounded by the text's size. The position returned then means nothing, but the
    // test has failed already.
    const std::size_t offset = at.empty() ? 0 : text.find(at);
    EXPECT_NE(offset, std::string::npos) << at;
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line, line_start = i + 1;
    // line_start is the offset just behind the last newline before the match, so the first
    // character of a line gets column 1. Columns count bytes, not displayed characters.
    return std::to_string(line) + ":" + std::to_string(offset - line_start + 1);
}

std::vector<Row> rows() {
    // Spliced into the scene of the operation name row. The expected message repeats only 80 of
    // these characters, then a closing quote and "...", which keeps the line below
    // kMaxPrintedLine.
    const std::string huge_name(kHugeNameBytes, 'n');
    return {
        // Crashes and aborts.
        {.fault = "a slider setting itself",
         .files =
             {{"scenes/level0.json",
               one(R"({ "type": "Slider", "onValueChanged": [ { "call": "@a/Slider", "method": "SetValue" } ] })")}},
         .in = "scenes/level0.json",
         .at = R"({ "call")",
         .says =
             "object \"a\" Slider.onValueChanged: calls SetValue on its own Slider, which fires this list again: a loop"},
        {.fault = "a taken item destroying itself again",
         .files = {{"scenes/level0.json", one(R"({ "type": "MissionRaycast",
  "onDie": [ { "call": "@a/MissionRaycast", "method": "ObjectGone" } ] })")}},
         .in = "scenes/level0.json",
         .at = R"({ "call")",
         .says = "object \"a\" MissionRaycast.onDie: calls ObjectGone on its own MissionRaycast, which fires this list "
                 "again: a loop"},
        {.fault = "a scene nested 100,000 levels",
         .files = {{"scenes/level0.json", "{ \"objects\":\n  " + std::string(100'000, '[')}},
         .in = "scenes/level0.json",
         .at = "",
         .line_col = "2:1026",
         .says = "nests deeper than 1024 levels"},
        {.fault = "the player's input.json nested 100,000 levels",
         .files = {{"../data/input.json", std::string(100'000, '[')}},
         .in = "../data/input.json",
         .at = "",
         .line_col = "1:1025",
         .says = "nests deeper than 1024 levels",
         .entry = Entry::Run,
         .code = 0},
        {.fault = "objects nested past the child limit",
         .files = {{"scenes/level0.json", nested_children(129)}},
         .in = "scenes/level0.json",
         .at = "[\n{ \"id\": \"leaf\"",
         .says = "object \"n128\": children nest deeper than 128 levels"},
        {.fault = "a prefab linked to /dev/zero",
         .files = {{"scenes/level0.json", scene(R"({ "id": "c", "prefab": "crate" })")},
                   {.path = "prefabs/crate.json", .link = "/dev/zero"}},
         .in = "scenes/level0.json",
         .at = "\"crate\"",
         .says = "object \"c\": \"crate\" leads outside the content folder (a link to \"/dev/zero\")"},
        {.fault = "a prefab past the read limit",
         .files = {{"scenes/level0.json", scene(R"({ "id": "c", "prefab": "crate" })")},
                   {.path = "prefabs/crate.json", .text = "{}", .sparse_size = kOverReadLimitBytes}},
         .in = "prefabs/crate.json",
         .at = "",
         .says = "larger than 64 MiB"},
        {.fault = "fieldops-check /dev/zero",
         .files = {},
         .in = "",
         .at = "",
         .says = "/dev/zero:1:1: not a regular file",
         .args = {"/dev/zero"}},
        {.fault = "config.json linked to /dev/zero",
         .files = {{.path = "config.json", .link = "/dev/zero"}},
         .in = "config.json",
         .at = "",
         .says = "not a regular file",
         .entry = Entry::Run,
         .code = 0},
        {.fault = "an input script linked to /dev/zero",
         .files = {{.path = "script.json", .link = "/dev/zero"}},
         .in = "script.json",
         .at = "",
         .says = "not a regular file",
         .entry = Entry::Run,
         .args = {"--input", "{c}/script.json"},
         .code = 2},

        // A level that passes the validator and still breaks.
        {.fault = "the fade's event key typed \"At\"",
         .files = {{"scenes/level0.json", kUsesFade},
                   {"anims/fade.json", controller(R"(, "events": [ { "At": 1.0, "call": "OnFadeComplete" } ])")}},
         .in = "anims/fade.json",
         .at = "\"At\"",
         .says = "unknown key \"At\" in an event"},
        {.fault = "an animation int condition of 4294967296",
         .files = {{"scenes/level0.json", kUsesFade},
                   {"anims/fade.json",
                    controller("", R"([ { "from": "*", "to": "A", "when": [["AnimState", "==", 4294967296]] } ])")}},
         .in = "anims/fade.json",
         .at = "4294967296",
         .says = "int \"AnimState\" compares with a 32-bit integer, got 4294967296"},
        {.fault = "an animation track on a field the class lacks",
         .files = {{"scenes/level0.json", kUsesFade},
                   {"anims/fade.json",
                    controller(R"(, "tracks": [ { "field": "Overlay/Picture.colour.a", "keys": [[0, 1]] } ])")}},
         .in = "anims/fade.json",
         .at = "\"Overlay/",
         .says = "track Overlay/Picture.colour.a: Picture has no field \"colour\""},
        {.fault = "nextLevel \"Misson2\"",
         .files = {{"scenes/level0.json", one(R"({ "type": "BackButton", "nextLevel": "Misson2" })")}},
         .in = "scenes/level0.json",
         .at = "\"Misson2\"",
         .says =
             "object \"a\" BackButton.nextLevel: no scene named \"Misson2\" on the build list (content/build.json)"},
        {.fault = "a level button's LevelSelect to \"Misson2\"",
         .files = {{"scenes/level0.json", one(R"({ "type": "LevelManagerUnlocked" }, { "type": "PushButton",
  "onClick": [ { "call": "@a/LevelManagerUnlocked", "method": "LevelSelect", "arg": "Misson2" } ] })")}},
         .in = "scenes/level0.json",
         .at = "\"Misson2\"",
         .says = "object \"a\" PushButton.onClick: no scene named \"Misson2\" on the build list (content/build.json)"},
        {.fault = "the map button's LevelSelect to \"Misson2\"",
         .files = {{"scenes/level0.json", one(R"({ "type": "LoadHalvoMapExplore" }, { "type": "PushButton",
  "onClick": [ { "call": "@a/LoadHalvoMapExplore", "method": "LevelSelect", "arg": "Misson2" } ] })")}},
         .in = "scenes/level0.json",
         .at = "\"Misson2\"",
         .says = "object \"a\" PushButton.onClick: no scene named \"Misson2\" on the build list (content/build.json)"},
        {.fault = "a build list that does not parse, with fieldops-check",
         .files = {{"build.json", "{ \"scenes\": [\"level0\", 3] }\n"},
                   {"scenes/level0.json", one(R"({ "type": "BackButton", "nextLevel": "Misson2" })")}},
         .in = "build.json",
         .at = "3",
         .says = "expected a scene name, got 3"},
        {.fault = "gravity \"down\"",
         .files = {{"scenes/level0.json", with_settings(R"("gravity": "down")")}},
         .in = "scenes/level0.json",
         .at = "\"down\"",
         .says = "settings: expected [x, y, z], got \"down\""},
        {.fault = "gravity of four elements",
         .files = {{"scenes/level0.json", with_settings(R"("gravity": [0, -9.81, 0, 1])")}},
         .in = "scenes/level0.json",
         .at = "[0,",
         .says = "settings: expected [x, y, z], got a list of 4"},
        {.fault = "gravity 1e300",
         .files = {{"scenes/level0.json", with_settings(R"("gravity": [0, 1e300, 0])")}},
         .in = "scenes/level0.json",
         .at = "1e300",
         .says = "settings: number out of range"},
        {.fault = "a collider of zero size",
         .files = {{"scenes/level0.json", one(R"({ "type": "Collider", "size": [1, 0, 1] })")}},
         .in = "scenes/level0.json",
         .at = "0,",
         .says = "object \"a\" Collider.size: expected above 0 up to 10000, got 0"},
        {.fault = "a collider of negative radius",
         .files = {{"scenes/level0.json", one(R"({ "type": "Collider", "shape": "sphere", "radius": -0.5 })")}},
         .in = "scenes/level0.json",
         .at = "-0.5",
         .says = "object \"a\" Collider.radius: expected above 0 up to 10000, got -0.5"},
        {.fault = "a zero scale",
         .files = {{"scenes/level0.json", scene(R"({ "id": "a", "scale": [1, 0, 1] })")}},
         .in = "scenes/level0.json",
         .at = "0,",
         .says = "object \"a\" scale: a scale of 0 collapses the object"},
        {.fault = "a negative mass",
         .files = {{"scenes/level0.json", one(R"({ "type": "Body", "mass": -1 })")}},
         .in = "scenes/level0.json",
         .at = "-1",
         .says = "object \"a\" Body.mass: expected above 0 up to 1000000, got -1"},
        {.fault = "a huge velocity",
         .files = {{"scenes/level0.json", one(R"({ "type": "Body", "velocity": [0, 3e38, 0] })")}},
         .in = "scenes/level0.json",
         .at = "3e38",
         .says = "object \"a\" Body.velocity: expected from -10000 to 10000, got 3e+38"},
        {.fault = "a capsule of zero radius",
         .files = {{"scenes/level0.json", one(R"({ "type": "CapsuleController", "radius": 0 })")}},
         .in = "scenes/level0.json",
         .at = "0 }",
         .says = "object \"a\" CapsuleController.radius: expected above 0 up to 10000, got 0"},
        {.fault = "a capsule of negative height",
         .files = {{"scenes/level0.json", one(R"({ "type": "CapsuleController", "height": -2 })")}},
         .in = "scenes/level0.json",
         .at = "-2",
         .says = "object \"a\" CapsuleController.height: expected above 0 up to 10000, got -2"},
        {.fault = "a capsule 1e300 high",
         .files = {{"scenes/level0.json", one(R"({ "type": "CapsuleController", "height": 1e300 })")}},
         .in = "scenes/level0.json",
         .at = "1e300",
         .says = "object \"a\" CapsuleController.height: number out of range: 1e+300"},
        {.fault = "a negative step",
         .files = {{"scenes/level0.json", one(R"({ "type": "CapsuleController", "stepHeight": -0.1 })")}},
         .in = "scenes/level0.json",
         .at = "-0.1",
         .says = "object \"a\" CapsuleController.stepHeight: expected from 0 to 10000, got -0.1"},
        {.fault = "a slope limit past a wall",
         .files = {{"scenes/level0.json", one(R"({ "type": "CapsuleController", "slopeLimit": 90.5 })")}},
         .in = "scenes/level0.json",
         .at = "90.5",
         .says = "object \"a\" CapsuleController.slopeLimit: expected from 0 to 90, got 90.5"},
        {.fault = "a negative slope limit",
         .files = {{"scenes/level0.json", one(R"({ "type": "CapsuleController", "slopeLimit": -1 })")}},
         .in = "scenes/level0.json",
         .at = "-1",
         .says = "object \"a\" CapsuleController.slopeLimit: expected from 0 to 90, got -1"},
        {.fault = "\"@id/Nope\" in an object field",
         .files = {{"scenes/level0.json", one(R"({ "type": "LevelLoadFade", "restartMenu": "@a/Nope" })")}},
         .in = "scenes/level0.json",
         .at = "\"@a/Nope\"",
         .says =
             "object \"a\" LevelLoadFade.restartMenu: an object reference is \"@id\", without \"/Nope\": this field "
             "takes the object, not a component of it"},
        {.fault = "a sound that is not WAV",
         .files = {{"scenes/level0.json", one(R"({ "type": "SoundSource", "clip": "sound:pickup" })")},
                   {"sounds/pickup.wav", "ID3\x03 an mp3 under a wav name"}},
         .in = "scenes/level0.json",
         .at = "\"sound:pickup\"",
         .says = "object \"a\" SoundSource.clip: \"pickup.wav\" is not a WAV sound: not a RIFF/WAVE file"},
        {.fault = "a sound linked outside the content folder",
         .files = {{"scenes/level0.json", one(R"({ "type": "SoundSource", "clip": "sound:loud" })")},
                   {"../outside/loud.wav", testing::WavBytes::pcm8(8000, 800)},
                   {.path = "sounds/loud.wav", .link = "{root}/outside/loud.wav"}},
         .in = "scenes/level0.json",
         .at = "\"sound:loud\"",
         .says = "object \"a\" SoundSource.clip: \"sound:loud\" leads outside the content folder (a link to \""},

        // Keys written twice: the later one used to win silently.
        {.fault = "a key twice in a scene",
         .files = {{"scenes/level0.json", scene(R"({ "id": "a", "id": "b" })")}},
         .in = "scenes/level0.json",
         .at = "\"id\": \"b\"",
         .says = "this key appears twice"},
        {.fault = "a key twice in a prefab",
         .files = {{"scenes/level0.json", scene(R"({ "id": "c", "prefab": "crate" })")},
                   {"prefabs/crate.json", "{ \"id\": \"crate\",\n  \"tag\": \"Ammo\", \"tag\": \"Fuse\" }\n"}},
         .in = "prefabs/crate.json",
         .at = "\"tag\": \"Fuse\"",
         .says = "this key appears twice"},
        {.fault = "a key twice in an animation asset",
         .files = {{"scenes/level0.json", kUsesFade},
                   {"anims/fade.json",
                    replaced(controller(""), "\"name\": \"A\"", "\"name\": \"A\", \"name\": \"B\"")}},
         .in = "anims/fade.json",
         .at = "\"name\": \"B\"",
         .says = "this key appears twice"},
        {.fault = "the build list twice, checked",
         .files = {{"build.json", "{ \"scenes\": [\"level0\", \"Mission2\"],\n  \"scenes\": [\"level0\"] }\n"}},
         .in = "build.json",
         .at = "\"scenes\": [\"level0\"] }",
         .says = "this key appears twice"},
        {.fault = "the build list twice, run",
         .files = {{"build.json", "{ \"scenes\": [\"level0\", \"Mission2\"],\n  \"scenes\": [\"level0\"] }\n"}},
         .in = "build.json",
         .at = "\"scenes\": [\"level0\"] }",
         .says = "this key appears twice",
         .entry = Entry::Run,
         .code = 2},
        {.fault = "a link twice in config.json",
         .files = {{"config.json", "{ \"links\": { \"storePage\": \"https://a.example\",\n  \"storePage\": "
                                   "\"https://b.example\" } }\n"}},
         .in = "config.json",
         .at = "\"storePage\": \"https://b",
         .says = "this key appears twice",
         .entry = Entry::Run,
         .code = 0},
        {.fault = "an axis twice in the content's input.json",
         .files = {{"input.json", "{ \"axes\": { \"Move X\": { \"positive\": [\"D\"] },\n  \"Move X\": { "
                                  "\"positive\": [\"L\"] } } }\n"}},
         .in = "input.json",
         .at = "\"Move X\": { \"positive\": [\"L",
         .says = "this key appears twice",
         .entry = Entry::Run,
         .code = 0},
        {.fault = "a button twice in the player's input.json",
         .files = {{"../data/input.json", "{ \"buttons\": { \"Jump\": [\"Space\"],\n  \"Jump\": [\"J\"] } }\n"}},
         .in = "../data/input.json",
         .at = "\"Jump\": [\"J\"]",
         .says = "this key appears twice",
         .entry = Entry::Run,
         .code = 0},
        {.fault = "a key twice in an input script",
         .files = {{"script.json", script(R"({ "frame": 1, "frame": 2, "tap": "Escape" })")}},
         .in = "script.json",
         .at = "\"frame\": 2",
         .says = "this key appears twice",
         .entry = Entry::Run,
         .args = {"--input", "{c}/script.json"},
         .code = 2},

        // Input scripts.
        {.fault = "a script pressing \"Jmup\"",
         .files = {{"script.json", script(R"({ "frame": 1, "press": "Jmup" })")}},
         .in = "script.json",
         .at = "\"Jmup\"",
         .says = "no button or key named \"Jmup\"",
         .entry = Entry::Run,
         .args = {"--input", "{c}/script.json"},
         .code = 2},
        {.fault = "a script looking 1e300 far",
         .files = {{"script.json", script(R"({ "frame": 1, "look": [1e300, 0] })")}},
         .in = "script.json",
         .at = "[1e300",
         .says = "\"look\" needs two numbers (-1e6 to 1e6)",
         .entry = Entry::Run,
         .args = {"--input", "{c}/script.json"},
         .code = 2},
        {.fault = "a script moving an axis past float range",
         .files = {{"script.json", script(R"({ "frame": 1, "axis": "Mouse X", "value": 1e39 })")}},
         .in = "script.json",
         .at = "1e39",
         .says = "\"axis\" needs a numeric \"value\"",
         .entry = Entry::Run,
         .args = {"--input", "{c}/script.json"},
         .code = 2},
        {.fault = "a script clicking a path the scene lacks",
         .files = {{"script.json", script(R"({ "frame": 1, "click": "Canvas/Nope" })")}},
         .in = "",
         .at = "",
         .says = "log [runtime] input script: no object \"Canvas/Nope\" to click",
         .entry = Entry::Run,
         .args = {"--input", "{c}/script.json"},
         .code = 0},

        // Messages: what is echoed stays one short line.
        {.fault = "a type name carrying a newline and a fake verdict",
         .files = {{"scenes/level0.json", one(R"({ "type": "Fake\nfake.json:1:1: ok" })")}},
         .in = "scenes/level0.json",
         .at = "\"Fake",
         .says = R"(object "a": unknown component type "Fake\nfake.json:1:1: ok")"},
        {.fault = "a key turning the line around with U+202E",
         .files = {{"scenes/level0.json", one(R"({ "type": "Collider", "\u202Eezis": 1 })")}},
         .in = "scenes/level0.json",
         .at = "\"\\u202E",
         .says = R"(object "a": Collider has no field "\u202Eezis" (fields: enabled, shape, size, radius, )"},
        {.fault = "a 50 MB operation name",
         .files = {{"scenes/level0.json", one(R"({ "type": "PushButton", "onClick": [ { "call": "@a/PushButton",
  "method": ")" + huge_name + R"(" } ] })")}},
         .in = "scenes/level0.json",
         .at = "\"nnnn",
         .says = "object \"a\" PushButton.onClick: PushButton has no operation \"" + std::string(80, 'n') +
                 "\"... (it has SetInteractable)"},
        {.fault = "a broken scene run for zero frames",
         .files = {{"scenes/level0.json", scene(R"({ "id": "a", "layer": 99 })")}},
         .in = "scenes/level0.json",
         .at = "99",
         .says = "object \"a\" layer: expected a layer 0 to 31, got 99",
         .entry = Entry::Run,
         .args = {"--frames", "0"},
         .code = 1},
    };
}

// A content folder per row, under a scratch folder of its own; the player's data folder beside it.
class ContentFaults : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folders.
    ContentFaults() : root_(fs::temp_directory_path() / ("fieldops_content_faults_" + std::to_string(::getpid()))) {}
    ~ContentFaults() override {
        // The overload taking an error code does not throw on a file system error, which matters
        // because an exception leaving a destructor ends the program. The result is ignored: a
        // folder left behind does not change the outcome of the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Lays out root_/INDEX/content and returns that path; the caller finds the row's scratch
    // folder as its parent. The data folder, root_/INDEX/data, is not created here unless the row
    // puts a file in it.
    fs::path make(const Row& row, std::size_t index) const {
        const fs::path root = root_ / std::to_string(index);
        // Clears whatever an earlier process with the same id may have left, so a row sees just
        // the files written below.
        fs::remove_all(root);
        const fs::path content = root / "content";
        write(content / "build.json", R"({ "scenes": ["level0", "Mission2"] })");
        write(content / "scenes" / "level0.json", scene(""));
        write(content / "scenes" / "Mission2.json", scene(""));
        for (const File& f : row.files) {
            // Folds ".." by text alone, without looking at the disk: content/../data/input.json
            // becomes data/input.json beside the content folder.
            const fs::path path = (content / f.path).lexically_normal();
            // Creating a symbolic link fails if the path exists, so a default file has to go
            // first. Where there is nothing to remove, this simply returns false.
            fs::remove(path);
            if (f.link != nullptr) {
                // The link branch does not pass through write(), so it must create the parent
                // folder itself.
                fs::create_directories(path.parent_path());
                fs::create_symlink(replaced(f.link, "{root}", root.string()), path);
                // Without this the text would be written through the link, into its target.
                continue;
            }
            write(path, f.text);
            if (f.sparse_size != 0) fs::resize_file(path, f.sparse_size);
        }
        return content;
    }

    // Creates missing parent folders and truncates an existing file. Binary mode keeps the bytes
    // exactly as given, so the positions computed from the file match, and the WAV bytes stay
    // intact.
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Shared by the rows of one test, each in a numbered subfolder; removed by the destructor.
    fs::path root_;
};

// "FILE:LINE:COL: MESSAGE": a place with a line and a column, then the message.
bool is_problem_line(const std::string& line) {
    // Moves i past a run of digits and tells whether there was at least one, so "file::3: x" does
    // not count as having a line number.
    const auto digits = [&](std::size_t& i) {
        const std::size_t start = i;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        return i > start;
    };
    // The file name may itself contain colons, so each colon is tried as the one that ends it. For
    // "a.json:2:14: twice" the first colon fits: digits 2, a colon, digits 14, then ": " and some
    // text.
    for (std::size_t colon = line.find(':'); colon != std::string::npos; colon = line.find(':', colon + 1)) {
        std::size_t i = colon + 1;
        // The order of the conditions matters, since each digits() call advances i for the next
        // one. colon > 0 demands a file name, and the last comparison demands a message that is
        // not empty.
        if (colon > 0 && digits(i) && i < line.size() && line[i] == ':' && digits(++i) &&
            line.compare(i, 2, ": ") == 0 && i + 2 < line.size())
            return true;
    }
    return false;
}

// Line breaks are dropped and a last line without one still counts. Empty text gives no lines, but
// a blank line in the middle is kept as an empty string, which then fails the shape check for
// Check rows.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
}

// One test walks the whole table. Failed EXPECT checks let the remaining rows run, while the
// ASSERT on the parsed options leaves the test at once, and the fixture's destructor then clears
// the folder.
TEST_F(ContentFaults, EachBadFileGetsItsProblemAtItsPlace) {
    const std::vector<Row> table = rows();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        SCOPED_TRACE(row.fault);
        const fs::path content = make(row, i);
        const std::string c = content.string();
        const std::string root = content.parent_path().string();
        std::vector<std::string> args;
        // "{c}" and "{root}" can be filled in only now, because the folders depend on the row's
        // index and the process id.
        for (const std::string& a : row.args) args.push_back(replaced(replaced(a, "{c}", c), "{root}", root));

        std::ostringstream out, err;
        // No row expects -1, so a code that was never set cannot pass for a result.
        int code = -1;
        if (row.entry == Entry::Check) {
            std::vector<std::string> check_args = {"--content", c};
            // A row without arguments checks the default scene; one with its own, such as
            // /dev/zero, names the file to check instead.
            if (args.empty()) args = {c + "/scenes/level0.json"};
            check_args.insert(check_args.end(), args.begin(), args.end());
            code = run_check(check_args, out, err);
        } else {
            // "--frames" and its value must stay the last two entries, because the resize below
            // drops exactly that pair when the row brings its own count, as the zero-frame row
            // does.
            std::vector<std::string> game_args = {"--headless",   "--content", c,  "--data-dir",
                                                  root + "/data", "--frames",  "3"};
            // A row's own frame count replaces the default.
            if (!args.empty() && args.front() == "--frames") game_args.resize(game_args.size() - 2);
            game_args.insert(game_args.end(), args.begin(), args.end());
            std::string error;
            const std::optional<GameOptions> options = parse_game_options(game_args, error);
            ASSERT_TRUE(options) << error;
            code = run_game(*options, out, err);
        }
        // Both streams are joined, so a row does not have to say which one carries its message.
        const std::string printed = out.str() + err.str();
        std::string expected = row.says;
        // With no file named, says has to stand on its own: the /dev/zero row spells out its 1:1
        // itself, and the click row expects a log line that has no place.
        if (*row.in != '\0') {
            // Normalised as in make(), so a file in the data folder is expected under the path
            // handed to --data-dir and not with ".." in it.
            const fs::path file = (content / row.in).lexically_normal();
            std::ifstream in(file, std::ios::binary);
            std::string text;
            // Links are not read, since reading /dev/zero would never end. The text then stays
            // empty, and an empty at still gives 1:1, as the linked rows expect.
            if (!fs::is_symlink(file) && in) text.assign(std::istreambuf_iterator<char>(in), {});
            expected =
                file.string() + ":" + (row.line_col ? row.line_col : position_of(text, row.at)) + ": " + row.says;
        }
        // A substring match, so further problems or log lines may surround the expected one.
        EXPECT_THAT(printed, HasSubstr(expected));
        // The output is cut to 2000 characters, so a long one does not flood the test log.
        EXPECT_EQ(code, row.code) << printed.substr(0, 2000);
        // Every problem fieldops-check prints is one line of its own, "file:line:col: message", and short.
        for (const std::string& line : lines_of(out.str())) {
            EXPECT_LT(line.size(), kMaxPrintedLine) << line.substr(0, 200);
            if (row.entry == Entry::Check) {
                // The shape is demanded of Check rows only; a game run may print lines of other
                // kinds, so there only the length is limited.
                EXPECT_TRUE(is_problem_line(line)) << line.substr(0, 200);
            }
        }
        // Frees each row's folder before the next is made, so the files of 50 and 64 MiB do not
        // pile up on disk.
        fs::remove_all(content.parent_path());
    }
}

} // namespace
} // namespace fieldops
