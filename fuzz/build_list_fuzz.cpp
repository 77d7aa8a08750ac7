// A build.json of any shape, opened as a content folder, then every name on it looked up.
#include "fuzz_support.hpp"
#include "host/core/content.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    const auto dir = fuzz::scratch_dir() / "build";
    std::filesystem::create_directories(dir);
    fuzz::write_file(dir / "build.json", data, size);
    std::string error;
    std::optional<Content> content = Content::open(dir, error);
    if (!content) return 0;
    for (const std::string& scene : content->build_list()) {
        (void)content->build_index(scene);
        (void)content->scene_file(scene);
    }
    return 0;
}
