#pragma once

#include <string_view>

namespace fieldops {

// Persistent integer and float settings by key, reached by game code through world().service<SettingsStore>().
// A key holds one kind at a time: reading it as the other kind gives the fallback, as a missing key does.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual bool has_key(std::string_view key) const = 0;
    virtual int get_int(std::string_view key, int fallback) const = 0;
    virtual float get_float(std::string_view key, float fallback) const = 0;
    // A set never waits: once it returns the value is read back at once, and it survives the process being
    // killed once committed (a backend whose file is busy commits it on a later frame). Setting the value a key
    // already holds is cheap (components write theirs every frame).
    virtual void set_int(std::string_view key, int value) = 0;
    virtual void set_float(std::string_view key, float value) = 0;
    virtual void delete_all() = 0;
};

} // namespace fieldops
