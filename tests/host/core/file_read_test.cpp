#include "host/core/file_read.hpp"

#include "host/core/json_source.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fieldops {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               ("fieldops_file_read_" + std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Two owners of one path would each remove the folder, the first while the other may still use
    // it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    fs::path path(const std::string& name) const { return dir_ / name; }
    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

private:
    fs::path dir_;
};

// Every file a game or the validator reads whole (scenes, prefabs, anims, build.json, config.json, input.json,
// input scripts) goes through JsonSource::read_file; once a link to /dev/zero read until memory ran out and a FIFO
// waited forever.
TEST(FileReadErrors, OnlyRegularFilesUpToTheLimitAreRead) {
    const struct Case {
        const char* name;
        // Builds the file and returns its path; a row cannot hold the path itself, as its folder
        // is only made in the loop.
        std::function<fs::path(const ScratchFolder&)> make;
        const char* problem; // after "FILE:1:1: "
    } cases[] = {
        {"missing", [](const ScratchFolder& f) { return f.path("missing.json"); }, "cannot open the file"},
        {"device", [](const ScratchFolder&) { return fs::path("/dev/zero"); }, "not a regular file"},
        {"link to a device",
         [](const ScratchFolder& f) {
             fs::create_symlink("/dev/zero", f.path("config.json"));
             return f.path("config.json");
         },
         "not a regular file"},
        {"folder",
         [](const ScratchFolder& f) {
             fs::create_directory(f.path("input.json"));
             return f.path("input.json");
         },
         "not a regular file"},
        {"fifo",
         [](const ScratchFolder& f) {
             // Nothing opens this pipe for writing, so a plain blocking open for reading would
             // hang the test rather than fail it.
             EXPECT_EQ(::mkfifo(f.path("script.json").c_str(), 0600), 0);
             return f.path("script.json");
         },
         "not a regular file"},
        {"one byte too large (sparse)",
         [](const ScratchFolder& f) {
             const fs::path p = f.write("huge.json", "{}");
             // Grows the file without writing its bytes, so going one past the limit costs little
             // time or, where sparse files are supported, disk space.
             fs::resize_file(p, kMaxReadFileBytes + 1);
             return p;
         },
         "larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const fs::path file = c.make(folder);
        std::vector<SourceProblem> problems;
        EXPECT_FALSE(JsonSource::read_file(file, problems));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].text, file.string() + ":1:1: " + c.problem);
        EXPECT_EQ(problems[0].file, file.string());
        EXPECT_EQ(problems[0].line, 1);
    }
}

TEST(FileReadLimits, AFileOfExactlyTheLimitIsReadWhole) {
    ScratchFolder folder;
    const fs::path file = folder.write("ten.json", "[1, 2, 33]");
    std::string problem;
    // The text is 10 bytes: a limit of 10 lets it through whole, and 9 refuses it rather than
    // cutting it short.
    EXPECT_EQ(read_whole_file(file, problem, 10), "[1, 2, 33]");
    EXPECT_THAT(problem, IsEmpty());
    EXPECT_FALSE(read_whole_file(file, problem, 9));
    EXPECT_EQ(problem, "larger than 9 bytes");
    // Gives the same verdict without handing back the text; an empty answer means no problem.
    EXPECT_EQ(file_read_problem(file, 9), "larger than 9 bytes");
    EXPECT_THAT(file_read_problem(file, 10), IsEmpty());
}

} // namespace
} // namespace fieldops
