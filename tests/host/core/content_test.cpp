/*
 * Checks how a content folder is opened and searched: its build.json becomes an ordered list of
 * scene names, and scene, prefab and asset names lead to files in fixed subfolders. The build list
 * tests go through Content::open, which gives either a content or an error text with a position;
 * the asset tests construct a Content directly, so they need no build.json. Cases that need files
 * of their own write them to a scratch folder, the rest read the shared fixtures.
 */
#include "host/core/content.hpp"

#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fieldops {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::fixtures_dir;
using ::testing::StartsWith;

// A content folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        // Null outside a running test, so a ScratchFolder can only be made while one runs. The
        // path comes from the test's name alone: a second one made in the same test would wipe the
        // first.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               ("fieldops_content_" + std::string(info->test_suite_name()) + "_" + info->name());
        // Clears what an interrupted earlier run left, which would otherwise count as this test's
        // content.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The overload with an error code reports a failed removal without throwing; an exception
        // leaving a destructor would end the whole test program.
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }
    void write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((dir_ / relative).parent_path());
        // Binary mode keeps line breaks as given. The temporary stream closes at the end of the
        // statement, so the file is complete before write returns.
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }

private:
    fs::path dir_;
};

TEST(ContentBuildList, OpensTheBuildListInOrder) {
    std::string error;
    const std::optional<Content> content = Content::open(fixtures_dir() / "loader", error);
    ASSERT_TRUE(content) << error;
    EXPECT_THAT(content->build_list(), ElementsAre("good", "bad", "missing"));
    // An index is the zero-based place on the list, and -1 means not on it. Names match exactly,
    // case included, and a path is not a name.
    EXPECT_EQ(content->build_index("good"), 0);
    EXPECT_EQ(content->build_index("missing"), 2);
    EXPECT_EQ(content->build_index("Good"), -1);
    EXPECT_EQ(content->build_index("scenes/good"), -1);
    EXPECT_EQ(content->build_index(""), -1);
    EXPECT_EQ(content->scene_file("bad"), fixtures_dir() / "loader" / "scenes" / "bad.json");
    EXPECT_EQ(content->prefab_file("crate"), fixtures_dir() / "loader" / "prefabs" / "crate.json");
}

TEST(ContentBuildList, BadBuildListIsRejectedWithItsPosition) {
    struct Case {
        const char* text;
        const char* error; // after "DIR/build.json:"
    };
    // Positions count from 1 and point at the entry at fault: in the list with "level0" twice, the
    // second one starts at column 28.
    const Case cases[] = {
        {R"({"scenes": "level0"})", "1:1: expected { \"scenes\": [\"level0\", ...] }"},
        {R"(["level0"])", "1:1: expected { \"scenes\": [\"level0\", ...] }"},
        {R"({"levels": ["level0"]})", "1:1: expected { \"scenes\": [\"level0\", ...] }"},
        {"{\"scenes\": [\"level0\",\n  5]}", "2:3: expected a scene name, got 5"},
        {R"({"scenes": ["level0", "../secret"]})", "1:23: scene name \"../secret\" may hold only letters"},
        {R"({"scenes": ["menus/level0"]})", "1:13: scene name \"menus/level0\" may hold only letters"},
        {R"({"scenes": [""]})", "1:13: scene name \"\" may hold only letters"},
        {R"({"scenes": ["level0", "a", "level0"]})", "1:28: scene \"level0\" is on the build list twice"},
        {R"({"scenes": ["level0",]})", "1:22: syntax error"},
        {"{\"scenes\": [\"level0\", \"MenuLevel\"],\n \"scenes\": [\"Mission1\"]}", "2:2: this key appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScratchFolder folder;
        folder.write("build.json", c.text);
        std::string error;
        EXPECT_FALSE(Content::open(folder.dir(), error));
        EXPECT_THAT(error, StartsWith((folder.dir() / "build.json").string() + ":" + c.error));
    }
}

TEST(ContentBuildList, MissingBuildListIsAnError) {
    ScratchFolder folder;
    std::string error;
    EXPECT_FALSE(Content::open(folder.dir(), error));
    EXPECT_EQ(error, (folder.dir() / "build.json").string() + ":1:1: cannot open the file");
}

TEST(ContentNames, OnlyNamesThatStayInTheirFolderAreSafe) {
    struct Case {
        // A std::string with an explicit length, since as a C string the name with a zero byte
        // inside would end there and be tested as "a".
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"level0", true},
        {"Main Menu", true},
        {"a-b_c.d", true},
        {"v1.2", true},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
        {"", false},
        {".hidden", false},
        {"..", false},
        {"../level0", false},
        {"scenes/level0", false},
        {"scenes\\level0", false},
        {"C:level0", false},
        {"/etc/passwd", false},
        {"caf\xc3\xa9", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        EXPECT_EQ(Content::safe_name(c.name), c.safe);
    }
}

TEST(ContentAssets, AssetNamesAreFileStemsInTheKindsFolder) {
    const Content content(fixtures_dir(), {});
    struct Case {
        AssetKind kind;
        const char* name;
        bool exists;
    };
    // A name must be the stem exactly as written: with the extension, in another case or with a
    // path it is not found, even where the file itself is there.
    const Case cases[] = {
        {AssetKind::Sound, "beep", true},      {AssetKind::Sound, "pickup", true},
        {AssetKind::Texture, "wall", true},    {AssetKind::Anim, "fade", true},
        {AssetKind::Sound, "beep.wav", false}, {AssetKind::Sound, "Beep", false},
        {AssetKind::Texture, "beep", false}, // a sound is not a texture
        {AssetKind::Anim, "wall", false},      {AssetKind::Sound, "../sounds/beep", false},
        {AssetKind::Sound, "", false},         {AssetKind::Sound, "nope", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(asset_prefix(c.kind)) + ":" + c.name);
        EXPECT_EQ(content.asset_exists(c.kind, c.name), c.exists);
    }
}

TEST(ContentAssets, FolderWithoutAssetsHasNone) {
    ScratchFolder folder;
    folder.write("sounds/sub/deep.wav", "x"); // only files directly in the folder count
    const Content content(folder.dir(), {"level0"});
    EXPECT_FALSE(content.asset_exists(AssetKind::Sound, "deep"));
    EXPECT_FALSE(content.asset_exists(AssetKind::Sound, "sub"));
    // This folder holds no textures at all, which counts as not found rather than as an error.
    EXPECT_FALSE(content.asset_exists(AssetKind::Texture, "anything"));
}

} // namespace
} // namespace fieldops
