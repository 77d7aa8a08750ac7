// Writes a settings database as the game leaves it, for the store target's first corpus: store_seed FILE.
#include "host/core/log.hpp"
#include "host/store/sqlite_settings_store.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    constexpr int kRelease = 3;
    constexpr float kVolume = 0.75f;
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_store_seed FILE\n");
        return 2;
    }
    fieldops::Log log;
    fieldops::SqliteSettingsStore store(argv[1], log);
    store.set_int("Level", kRelease);
    store.set_int("LevelNew", kRelease);
    store.set_float("volume", kVolume);
    return store.persistent() ? 0 : 1;
}
