#pragma once

#include "host/store/settings_store.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace fieldops {

class Log;
class Trace;

// The user's data folder when no --data-dir is given: $XDG_DATA_HOME/fieldops, else ~/.local/share/fieldops.
std::filesystem::path default_data_dir();
// Where the store of a data folder lives.
inline std::filesystem::path settings_file(const std::filesystem::path& data_dir) { return data_dir / "settings.db"; }

// The settings in one SQLite file, created with its folder when missing. Every change is its own committed
// transaction, on a write-ahead log synced in full, so a set that returned survives a kill or a power cut.
// All values are also held in memory, loaded at open: reads never touch the disk, nor do unchanged sets.
//
// A file that is not a settings database (garbage, a failing integrity check, another program's tables, an
// unreadable file) is moved aside as "settings.db.damaged-<UTC time>" with its -wal and -shm, and the store
// starts empty. When the file cannot be written (a read-only file or folder) the run keeps its values, and any
// the file held, in memory. Either is said in one "[runtime]" log line. Changed values are traced as "store KEY VALUE".
class SqliteSettingsStore final : public SettingsStore {
public:
    SqliteSettingsStore(std::filesystem::path file, Log& log, Trace* trace = nullptr);
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;
    ~SqliteSettingsStore() override;

    // False when values are kept in memory only.
    bool persistent() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

    bool has_key(std::string_view key) const override;
    int get_int(std::string_view key, int fallback) const override;
    float get_float(std::string_view key, float fallback) const override;
    void set_int(std::string_view key, int value) override;
    // A value that is not a number leaves the setting as it was: the file cannot hold one.
    void set_float(std::string_view key, float value) override;
    void delete_all() override;

private:
    using Value = std::variant<int, float>;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct OpenResult;

    void open();
    OpenResult try_open();
    OpenResult load(sqlite3* db);
    void close();
    void set(std::string_view key, Value value);
    void write_failed(std::string_view what);

    std::filesystem::path file_;
    Log* log_;
    Trace* trace_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_all_ = nullptr;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    bool write_failure_logged_ = false;
};

} // namespace fieldops
