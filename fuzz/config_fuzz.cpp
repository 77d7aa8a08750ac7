// A config.json of any shape, then the lookups the menus make.
#include "fuzz_support.hpp"
#include "host/platform/links.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    constexpr const char* kKeys[] = {"moreGames", "rateGame", ""};
    const auto file = fuzz::scratch_dir() / "config.json";
    fuzz::write_file(file, data, size);
    Log log = fuzz::quiet_log();
    const Links links = Links::load(file, log);
    for (const char* key : kKeys) (void)links.resolve(key, log);
    return 0;
}
