#pragma once

#include "host/core/frame_service.hpp"
#include "host/store/settings_store.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fieldops {

class Log;
class Trace;

// The user's data folder when no --data-dir is given: $XDG_DATA_HOME/fieldops, else ~/.local/share/fieldops.
std::filesystem::path default_data_dir();
// Where the store of a data folder lives.
inline std::filesystem::path settings_file(const std::filesystem::path& data_dir) { return data_dir / "settings.db"; }

// The settings in one SQLite file, created with its folder when missing. Every change is committed as it is
// made, on a write-ahead log synced in full, so a change that has been traced survives a kill or a power cut.
// All values are also held in memory, loaded at open: reads never touch the disk, nor do unchanged sets.
//
// One game owns a data folder at a time, through a lock on "settings.db.lock" beside the file: a second game
// on the same folder says so in one "[runtime]" log line and keeps its settings in memory only, so two games
// never write over each other's progress. It starts from a read-only copy of what the owner has committed, so
// the levels the player has released still show. A new file is built under another name and renamed into place
// whole, so an opener never meets a half-made one.
//
// A file that is not a settings database (garbage, a failing integrity check, another program's tables, an
// unreadable file) is moved aside as "settings.db.damaged-<UTC time>" with its -wal and -shm, and the store
// starts empty. When the file cannot be written (a read-only file or folder) the run keeps its values, and any
// the file held, in memory. Either is said in one "[runtime]" log line.
//
// A write never waits for another program's lock on the file: a change that cannot be written is held in
// memory and tried again on later frames (end_frame), one log line when writing starts failing and one when it
// recovers; the game's close makes a last try. A change is traced as "store KEY VALUE" once it is committed
// (at once when the run keeps its settings in memory only).
class SqliteSettingsStore final : public SettingsStore, public FrameService {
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

    // Tries the held changes again when their turn has come.
    void end_frame() override;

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
    std::string read_snapshot(); // empty, or why the values another game committed cannot be read
    void close();
    void set(std::string_view key, Value value);
    int write_value(std::string_view key, const Value& value);
    void hold(std::string_view key, const Value& value);
    void start_holding(std::string_view what, int rc);
    bool write_held();
    int commit_held();
    void trace_value(std::string_view key, const Value& value);

    std::filesystem::path file_;
    Log* log_;
    Trace* trace_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_all_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    int lock_fd_ = -1;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    // Changes not yet written, in the order first made; a delete_all not yet written goes before them all.
    // Something is held exactly while writing fails.
    std::vector<std::pair<std::string, Value>> held_;
    bool clear_held_ = false;
    bool holding_ = false;
    int retry_interval_frames_ = 0;
    int frames_to_retry_ = 0;
};

} // namespace fieldops
