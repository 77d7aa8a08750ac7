// A prefab file of any shape, placed twice by a scene (the second use takes the built template), with a
// component override on the first.
#include "app/registration.hpp"
#include "fuzz_support.hpp"
#include "host/core/content.hpp"
#include "host/core/scene_loader.hpp"
#include "host/core/world.hpp"

namespace {

constexpr const char* kScene = R"({ "objects": [
    { "id": "a", "prefab": "fuzz", "position": [1, 0, 2], "components": [ { "type": "InputState" } ] },
    { "id": "b", "prefab": "fuzz", "children": [ { "name": "extra" } ] }
] })";

// A copy of the bundled content whose prefab folder the fuzzer writes into.
const std::filesystem::path& content_copy() {
    static const std::filesystem::path dir = [] {
        const auto d = fieldops::fuzz::scratch_dir() / "content";
        std::filesystem::copy(fieldops::fuzz::bundled_content(), d, std::filesystem::copy_options::recursive);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    fuzz::write_file(content_copy() / "prefabs" / "fuzz.json", data, size);
    std::string error;
    std::optional<Content> content = Content::open(content_copy(), error);
    if (!content) return 0;
    World world(game_registry(), std::move(*content));
    world.log().set_sink([](std::string_view) {});
    SceneLoader loader(world);
    LoadResult result = loader.load_text(kScene, "fuzz.json", "fuzz", -1);
    return 0;
}
