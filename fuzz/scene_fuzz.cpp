// A scene file of any shape goes through the loader against the bundled content, prefabs and assets included.
#include "app/registration.hpp"
#include "fuzz_support.hpp"
#include "host/core/content.hpp"
#include "host/core/scene_loader.hpp"
#include "host/core/world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    static const Content content = [] {
        std::string error;
        return *Content::open(fuzz::bundled_content(), error);
    }();
    World world(game_registry(), content);
    world.log().set_sink([](std::string_view) {});
    SceneLoader loader(world);
    LoadResult result = loader.load_text(fuzz::as_text(data, size), "fuzz.json", "fuzz", -1);
    return 0;
}
