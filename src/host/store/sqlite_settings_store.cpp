#include "host/store/sqlite_settings_store.hpp"

#include "host/core/format.hpp"
#include "host/core/log.hpp"
#include "host/core/trace.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace fieldops {

namespace fs = std::filesystem;

namespace {

// Marks the file as ours in its header, so another program's database is never taken for an empty store.
constexpr int kApplicationId = 0x464f5053; // "FOPS"
constexpr int kSchemaVersion = 1;
// Only opening and closing may wait for another program's lock on the file; a frame's write never does.
constexpr int kOpenBusyTimeoutMs = 1000;
constexpr int kCloseBusyTimeoutMs = 1000;
// A failing write is tried again on the next frame, then at doubling intervals up to about half a second
// at 60 frames a second, so a broken disk is not hammered every frame.
constexpr int kFirstRetryIntervalFrames = 1;
constexpr int kMaxRetryIntervalFrames = 32;

// The value column has no declared type, so SQLite keeps each value's own kind: an integer stays an
// integer and a float stays a float, even 3.0.
// A file found empty (another program's, or a crash cut its making short) is set up in place: the write lock
// is taken first, and the table may exist.
constexpr const char* kCreateSchema = "BEGIN IMMEDIATE;"
                                      "CREATE TABLE IF NOT EXISTS settings ("
                                      "  key TEXT PRIMARY KEY NOT NULL,"
                                      "  value NOT NULL CHECK (typeof(value) IN ('integer', 'real'))"
                                      ") WITHOUT ROWID;"
                                      "PRAGMA application_id = 1179603027;"
                                      "PRAGMA user_version = 1;"
                                      "COMMIT;";
static_assert(kApplicationId == 1179603027);

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }
    int prepare_rc() const { return rc_; }
    int step() { return sqlite3_step(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }
    sqlite3_stmt* release() { return std::exchange(stmt_, nullptr); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

bool is_damage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

// A folder created for the store must itself survive a power cut: its entry lives in its parent.
void sync_directory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void remove_with_side_files(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
}

// Builds a new store under another name and puts it into place whole, synced, so that whoever opens the
// file finds either nothing or a complete store. False leaves the making to the caller's open.
bool create_store_file(const fs::path& file) {
    const fs::path temp = file.string() + ".new";
    remove_with_side_files(temp); // a making cut short by a kill
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
    // The last connection's close folds the log into the file and syncs it.
    if (sqlite3_close(db) != SQLITE_OK) rc = SQLITE_ERROR;
    // A link, not a rename: a file that appeared meanwhile is never replaced.
    const bool placed = rc == SQLITE_OK && ::link(temp.c_str(), file.c_str()) == 0;
    remove_with_side_files(temp);
    if (!placed) return false;
    sync_directory(file.parent_path().empty() ? "." : file.parent_path());
    return true;
}

// The data folder's one-game lock, held as long as its descriptor is open; a killed game's goes with it.
struct FolderLock {
    int fd = -1;
    bool taken_by_another = false;
};

FolderLock lock_folder(const fs::path& file) {
    const std::string path = file.string() + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A read-only folder still lets a lock file already there be locked.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Nowhere to lock is a folder the store cannot write either: the open says so.
    if (fd < 0) return {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {.fd = fd};
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    return {.taken_by_another = taken};
}

void create_parent_folders(const fs::path& file) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path dir = file.parent_path(); !dir.empty() && !fs::exists(dir, ec); dir = dir.parent_path()) {
        missing.push_back(dir);
        if (dir == dir.parent_path()) break;
    }
    if (missing.empty() || !fs::create_directories(missing.front(), ec)) return;
    for (const fs::path& dir : missing) sync_directory(dir.parent_path().empty() ? "." : dir.parent_path());
}

} // namespace

fs::path default_data_dir() {
    // Relative XDG paths are invalid by that convention and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "fieldops";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    if (!home || !*home) return fs::path("fieldops");
    return fs::path(home) / ".local" / "share" / "fieldops";
}

// Every row of the settings table into values; damage says what makes the file not a settings store.
struct RowsRead {
    int rc = SQLITE_DONE;
    std::string damage;
};

template <class Values> RowsRead read_rows(sqlite3* db, Values& values) {
    using Value = typename Values::mapped_type;
    Statement rows(db, "SELECT key, value FROM settings");
    if (rows.prepare_rc() != SQLITE_OK) return {.damage = std::string("no settings table: ") + sqlite3_errmsg(db)};
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        sqlite3_stmt* s = rows.get();
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return {.damage = "a key that is not text"};
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        switch (sqlite3_column_type(s, 1)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(s, 1);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return {.damage = "integer out of range under " + key};
            values.insert_or_assign(std::move(key), Value(static_cast<int>(v)));
            break;
        }
        case SQLITE_FLOAT:
            values.insert_or_assign(std::move(key), Value(static_cast<float>(sqlite3_column_double(s, 1))));
            break;
        default: return {.damage = "a value that is not a number under " + key};
        }
    }
    return {.rc = rc, .damage = {}};
}

// How one attempt at opening the file ended.
struct SqliteSettingsStore::OpenResult {
    enum Status { Ok, Damaged, Unavailable } status = Ok;
    std::string reason;
    bool keep_values = false;
    sqlite3* db = nullptr; // a damaged file still open, for the caller to close
};

SqliteSettingsStore::SqliteSettingsStore(fs::path file, Log& log, Trace* trace)
    : file_(std::move(file)), log_(&log), trace_(trace) {
    open();
}

SqliteSettingsStore::~SqliteSettingsStore() {
    close();
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

void SqliteSettingsStore::open() {
    const std::string where = "settings store: " + file_.string();
    create_parent_folders(file_);
    const FolderLock lock = lock_folder(file_);
    if (lock.taken_by_another) {
        // The owner's progress still shows (its released levels open), but only the owner writes the file.
        const std::string why = read_snapshot();
        log_->runtime(where + " is in use by another running game; " +
                      (why.empty()
                           ? "starting from a read-only copy of its " + std::to_string(values_.size()) + " saved values"
                           : "its saved values cannot be read (" + why + "), starting empty") +
                      "; settings are kept in memory only");
        return;
    }
    lock_fd_ = lock.fd;
    OpenResult r = try_open();
    if (r.status == OpenResult::Damaged) {
        const std::string damaged_reason = r.reason;
        // Two damaged files in one second must not overwrite each other.
        const std::string base = file_.string() + ".damaged-" + utc_stamp();
        std::string aside = base;
        std::error_code ec;
        for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
            aside = base + "." + std::to_string(n);
        fs::rename(file_, aside, ec);
        if (!ec) {
            // A stale log left beside a fresh file would be replayed into it.
            std::error_code side_ec;
            for (const char* suffix : {"-wal", "-shm"}) {
                const fs::path side = file_.string() + suffix;
                if (fs::exists(side, side_ec)) fs::rename(side, aside + suffix, side_ec);
            }
        }
        sqlite3_close_v2(r.db);
        if (ec) {
            log_->runtime(where + " is damaged (" + damaged_reason + ") and cannot be moved aside (" + ec.message() +
                          "); settings are kept in memory only");
            return;
        }
        r = try_open();
        if (r.status == OpenResult::Ok) {
            log_->runtime(where + " is damaged (" + damaged_reason + "); moved aside to " +
                          fs::path(aside).filename().string() + ", starting empty");
            return;
        }
        log_->runtime(where + " is damaged (" + damaged_reason + "), moved aside to " +
                      fs::path(aside).filename().string() + ", and a new file cannot be created (" + r.reason +
                      "); settings are kept in memory only");
        return;
    }
    if (r.status == OpenResult::Unavailable)
        log_->runtime(where + " cannot be written (" + r.reason + "); settings are kept in memory only");
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::try_open() {
    close();
    std::error_code ec;
    const bool existed = fs::exists(file_, ec);
    if (!existed && !ec) create_store_file(file_);

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        OpenResult r{existed ? OpenResult::Damaged : OpenResult::Unavailable,
                     db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
        if (existed) r.reason = "unreadable: " + r.reason;
        sqlite3_close_v2(db);
        return r;
    }
    OpenResult r = load(db);
    if (r.status != OpenResult::Ok) {
        if (!r.keep_values) values_.clear();
        for (sqlite3_stmt** s : {&upsert_, &delete_all_, &begin_, &commit_, &rollback_})
            sqlite3_finalize(std::exchange(*s, nullptr));
        // Closing would delete the side files of a damaged file; it is closed once they are moved aside.
        if (r.status == OpenResult::Damaged) r.db = db;
        else sqlite3_close_v2(db);
        return r;
    }
    db_ = db;
    return r;
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::load(sqlite3* db) {
    const auto failed = [db](int rc, std::string what) {
        what += ": ";
        what += sqlite3_errmsg(db);
        return OpenResult{is_damage(rc) ? OpenResult::Damaged : OpenResult::Unavailable, std::move(what)};
    };
    const auto damaged = [](std::string what) { return OpenResult{OpenResult::Damaged, std::move(what)}; };

    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
    // A file the user may not write still gives this run its values.
    const bool read_only = sqlite3_db_readonly(db, "main") == 1;

    const auto single_int = [db](const char* sql, long long& out) {
        Statement s(db, sql);
        if (s.prepare_rc() != SQLITE_OK) return s.prepare_rc();
        const int rc = s.step();
        if (rc != SQLITE_ROW) return rc;
        out = sqlite3_column_int64(s.get(), 0);
        return SQLITE_OK;
    };
    {
        Statement check(db, "PRAGMA integrity_check");
        if (check.prepare_rc() != SQLITE_OK) return failed(check.prepare_rc(), "integrity check");
        const int rc = check.step();
        if (rc != SQLITE_ROW) return failed(rc, "integrity check");
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string_view(verdict) != "ok")
            // The verdict runs over several lines and quotes names from the file: one quoted line of it.
            return damaged("integrity check: " + (verdict ? quoted_text(verdict) : std::string("no answer")));
    }
    long long application_id = 0;
    long long version = 0;
    long long objects = 0;
    if (const int rc = single_int("PRAGMA application_id", application_id); rc != SQLITE_OK)
        return failed(rc, "header");
    if (const int rc = single_int("PRAGMA user_version", version); rc != SQLITE_OK) return failed(rc, "header");
    if (const int rc = single_int("SELECT count(*) FROM sqlite_master", objects); rc != SQLITE_OK)
        return failed(rc, "schema");

    // A new file, or one whose creation a crash cut short: nothing of it was committed.
    const bool fresh = application_id == 0 && objects == 0;
    if (!fresh && application_id != kApplicationId) return damaged("not a settings database");
    if (!fresh && version != kSchemaVersion) return damaged("unknown schema version " + std::to_string(version));
    if (read_only && fresh) return OpenResult{OpenResult::Unavailable, "read-only file"};

    // Switched on only once the file is known to be ours, so a foreign one is moved aside untouched.
    // Each commit is synced to the log before it returns; the log survives the process and the machine.
    if (!read_only) {
        Statement wal(db, "PRAGMA journal_mode = WAL");
        if (wal.prepare_rc() != SQLITE_OK) return failed(wal.prepare_rc(), "journal mode");
        const int step = wal.step();
        if (step != SQLITE_ROW) return failed(step, "journal mode");
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.get(), 0));
        if (!mode || std::string_view(mode) != "wal") return OpenResult{OpenResult::Unavailable, "no write-ahead log"};
    }
    if (const int rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return failed(rc, "synchronous");

    if (fresh) {
        if (const int rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            OpenResult r = failed(rc, "creating the table");
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return r;
        }
    }

    const RowsRead rows = read_rows(db, values_);
    if (!rows.damage.empty()) return damaged(rows.damage);
    if (rows.rc != SQLITE_DONE) return failed(rows.rc, "reading");
    if (read_only) return OpenResult{OpenResult::Unavailable, "read-only file, its values are used", true};

    Statement upsert(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    if (upsert.prepare_rc() != SQLITE_OK) return damaged(std::string("settings table: ") + sqlite3_errmsg(db));
    Statement clear(db, "DELETE FROM settings");
    if (clear.prepare_rc() != SQLITE_OK) return damaged(std::string("settings table: ") + sqlite3_errmsg(db));
    Statement begin(db, "BEGIN IMMEDIATE");
    Statement commit(db, "COMMIT");
    Statement rollback(db, "ROLLBACK");
    for (const Statement* s : {&begin, &commit, &rollback})
        if (s->prepare_rc() != SQLITE_OK) return failed(s->prepare_rc(), "preparing");
    upsert_ = upsert.release();
    delete_all_ = clear.release();
    begin_ = begin.release();
    commit_ = commit.release();
    rollback_ = rollback.release();
    sqlite3_busy_timeout(db, 0);
    return {};
}

// Opened read-only and closed again: nothing of the owner's file, log or lock is touched, and a file that is not
// a settings store gives nothing.
std::string SqliteSettingsStore::read_snapshot() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return {}; // the owner has saved nothing yet
    sqlite3* db = nullptr;
    const auto closed = [&db](std::string why) {
        sqlite3_close_v2(db);
        return why;
    };
    if (const int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); rc != SQLITE_OK)
        return closed(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
    long long application_id = 0;
    long long version = 0;
    long long objects = 0;
    for (auto [sql, out] : {std::pair{"PRAGMA application_id", &application_id},
                            {"PRAGMA user_version", &version},
                            {"SELECT count(*) FROM sqlite_master", &objects}}) {
        Statement s(db, sql);
        if (s.prepare_rc() != SQLITE_OK || s.step() != SQLITE_ROW) return closed(sqlite3_errmsg(db));
        *out = sqlite3_column_int64(s.get(), 0);
    }
    if (application_id == 0 && objects == 0) return closed({}); // an empty file: nothing committed
    if (application_id != kApplicationId || version != kSchemaVersion) return closed("not a settings database");
    decltype(values_) snapshot;
    const RowsRead rows = read_rows(db, snapshot);
    if (!rows.damage.empty()) return closed(rows.damage);
    if (rows.rc != SQLITE_DONE) return closed(sqlite3_errmsg(db));
    values_ = std::move(snapshot);
    return closed({});
}

void SqliteSettingsStore::close() {
    if (db_ && holding_) {
        // The game is closing: waiting a moment for the file now costs no frame.
        sqlite3_busy_timeout(db_, kCloseBusyTimeoutMs);
        if (const int rc = commit_held(); rc != SQLITE_OK) {
            log_->runtime("settings store: cannot write " + file_.string() + " (" + sqlite3_errstr(rc) + "); " +
                          std::to_string(held_.size() + (clear_held_ ? 1 : 0)) + " changes made since are lost");
        } else {
            for (const auto& [key, value] : held_) trace_value(key, value);
        }
        held_.clear();
        clear_held_ = holding_ = false;
    }
    for (sqlite3_stmt** s : {&upsert_, &delete_all_, &begin_, &commit_, &rollback_})
        sqlite3_finalize(std::exchange(*s, nullptr));
    // The last connection to close folds the log back into the file.
    sqlite3_close_v2(std::exchange(db_, nullptr));
}

bool SqliteSettingsStore::has_key(std::string_view key) const { return values_.contains(key); }

int SqliteSettingsStore::get_int(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float SqliteSettingsStore::get_float(std::string_view key, float fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

void SqliteSettingsStore::set_int(std::string_view key, int value) { set(key, Value(value)); }

void SqliteSettingsStore::set_float(std::string_view key, float value) {
    if (std::isnan(value)) return;
    set(key, Value(value));
}

void SqliteSettingsStore::set(std::string_view key, Value value) {
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    if (it != values_.end()) it->second = value;
    else values_.emplace(std::string(key), value);

    if (!db_) return trace_value(key, value);
    if (holding_) return hold(key, value);
    if (const int rc = write_value(key, value); rc != SQLITE_DONE) {
        hold(key, value);
        return start_holding(key, rc);
    }
    trace_value(key, value);
}

// Autocommit: the statement is its own transaction, synced before step returns.
int SqliteSettingsStore::write_value(std::string_view key, const Value& value) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int64(upsert_, 2, *i);
    else sqlite3_bind_double(upsert_, 2, static_cast<double>(std::get<float>(value)));
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return rc;
}

void SqliteSettingsStore::hold(std::string_view key, const Value& value) {
    const auto it = std::find_if(held_.begin(), held_.end(), [key](const auto& h) { return h.first == key; });
    if (it != held_.end()) it->second = value;
    else held_.emplace_back(std::string(key), value);
}

// Not traced key by key: the trace shows values being set, and a reset sets none.
void SqliteSettingsStore::delete_all() {
    values_.clear();
    if (!db_) return;
    if (holding_) {
        held_.clear();
        clear_held_ = true;
        return;
    }
    const int rc = sqlite3_step(delete_all_);
    sqlite3_reset(delete_all_);
    if (rc == SQLITE_DONE) return;
    clear_held_ = true;
    start_holding("all keys", rc);
}

// The run goes on with the values in memory; the next lines say when they reach the file.
void SqliteSettingsStore::start_holding(std::string_view what, int rc) {
    holding_ = true;
    retry_interval_frames_ = frames_to_retry_ = kFirstRetryIntervalFrames;
    log_->runtime("settings store: cannot write " + std::string(what) + " to " + file_.string() + " (" +
                  sqlite3_errstr(rc) + "); holding changes in memory and trying again");
}

void SqliteSettingsStore::end_frame() {
    if (!holding_ || --frames_to_retry_ > 0) return;
    if (write_held()) return;
    retry_interval_frames_ = std::min(retry_interval_frames_ * 2, kMaxRetryIntervalFrames);
    frames_to_retry_ = retry_interval_frames_;
}

bool SqliteSettingsStore::write_held() {
    if (commit_held() != SQLITE_OK) return false;
    for (const auto& [key, value] : held_) trace_value(key, value);
    held_.clear();
    clear_held_ = holding_ = false;
    log_->runtime("settings store: " + file_.string() + " can be written again; the held changes are saved");
    return true;
}

// Everything held, in one transaction: the file never shows half of it.
int SqliteSettingsStore::commit_held() {
    const auto run = [](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    };
    int rc = run(begin_);
    if (rc != SQLITE_DONE) return rc;
    if (clear_held_) rc = run(delete_all_);
    for (auto h = held_.begin(); rc == SQLITE_DONE && h != held_.end(); ++h) rc = write_value(h->first, h->second);
    if (rc == SQLITE_DONE) rc = run(commit_);
    if (rc == SQLITE_DONE) return SQLITE_OK;
    // Some failures roll the transaction back themselves.
    if (sqlite3_get_autocommit(db_) == 0) run(rollback_);
    return rc;
}

void SqliteSettingsStore::trace_value(std::string_view key, const Value& value) {
    if (!trace_ || !trace_->enabled()) return;
    std::string details(key);
    details += ' ';
    if (const int* i = std::get_if<int>(&value)) details += format_int(*i);
    else details += format_float3(std::get<float>(value));
    trace_->event("store", details);
}

} // namespace fieldops
