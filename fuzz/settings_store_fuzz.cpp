// A settings database file of any bytes: opened (or moved aside), read, written and wiped.
#include "fuzz_support.hpp"
#include "host/store/sqlite_settings_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    constexpr int kFallback = -1;
    constexpr int kRelease = 3;
    constexpr float kVolume = 0.5f;
    const auto dir = fuzz::scratch_dir() / "data";
    std::filesystem::remove_all(dir); // last run's file and whatever was moved aside
    std::filesystem::create_directories(dir);
    fuzz::write_file(settings_file(dir), data, size);
    Log log = fuzz::quiet_log();
    {
        SqliteSettingsStore store(settings_file(dir), log);
        (void)store.has_key("Level");
        (void)store.get_int("Level", kFallback);
        (void)store.get_float("volume", kVolume);
        store.set_int("Level", kRelease);
        store.set_float("volume", kVolume);
        store.delete_all();
    }
    return 0;
}
