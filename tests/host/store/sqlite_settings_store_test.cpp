/*
 * Checks the settings store through its file: what survives a reopen, what is traced and logged,
 * and what happens when the file is missing, read-only, locked or damaged. Most tests write
 * through one store in an inner block, let the block's end close it, and open a second store on
 * the same path to see what was saved. Helpers reach the file behind the store's back, either as
 * raw bytes or through SQLite directly. WriteLockHolder makes writes fail for as long as a test
 * wants, and the damage suite runs one test body over several kinds of broken file.
 */
#include "host/store/sqlite_settings_store.hpp"

#include "host/core/clock.hpp"
#include "host/core/log.hpp"
#include "host/core/trace.hpp"
#include "host/store/store_test_dir.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fieldops {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing::StoreTestDir;

// A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs statements on a database file with SQLite itself, as another program would.
void run_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from the function on failure, which is why this helper and the damage
    // makers return void.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message is allocated by SQLite and has to be freed by it; after success it is null,
    // which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

std::vector<fs::path> files_named(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path().filename());
    // Sorting puts a plain name before the same name with a suffix, so the first entry is the
    // moved database and its "-wal" follows. The damage test relies on this.
    std::sort(out.begin(), out.end());
    return out;
}

class SettingsStore : public ::testing::Test {
protected:
    StoreTestDir dir;
    // Shared by the stores a test opens one after another, so lines add up over a reopen unless
    // the test clears them.
    Log log;
};

TEST_F(SettingsStore, ValuesOfBothKindsSurviveClosingAndReopening) {
    // Keys that would break SQL built from text, and values at the edges of each kind.
    const std::string quoted = "it's\"; DROP TABLE settings; --";
    {
        SqliteSettingsStore store(dir.db(), log);
        ASSERT_TRUE(store.persistent());
        store.set_int("LevelReleased", 7);
        store.set_int("min", std::numeric_limits<int>::min());
        store.set_int("max", std::numeric_limits<int>::max());
        store.set_int(quoted, -3);
        // The empty string is a key like any other.
        store.set_int("", 1);
        store.set_float("Volume", 0.3f);
        // A column with integer or numeric affinity would turn 3.0 into the integer 3 and lose the
        // kind; the reopened store is asked for both kinds below.
        store.set_float("whole", 3.0f);
        store.set_float("tiny", 1e-30f);
        store.set_float("inf", -std::numeric_limits<float>::infinity());
        store.set_float("kind changes", 1.5f);
        // A key holds one value of one kind: this replaces the 1.5, so after the reopen the int
        // reads as 2 and the float as its fallback.
        store.set_int("kind changes", 2);
        store.set_int("overwritten", 1);
        store.set_int("overwritten", 5);
    }
    SqliteSettingsStore store(dir.db(), log);
    EXPECT_EQ(store.get_int("LevelReleased", 0), 7);
    EXPECT_EQ(store.get_int("min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(store.get_int("max", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(store.get_int(quoted, 0), -3);
    EXPECT_EQ(store.get_int("", 0), 1);
    // Exact comparison is right here: a float widened to SQLite's 8-byte real and narrowed again
    // is the same float.
    EXPECT_EQ(store.get_float("Volume", 0), 0.3f);
    EXPECT_EQ(store.get_float("whole", 0), 3.0f);
    EXPECT_EQ(store.get_int("whole", -1), -1) << "a whole float must stay a float";
    EXPECT_EQ(store.get_float("tiny", 0), 1e-30f);
    EXPECT_EQ(store.get_float("inf", 0), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.get_int("kind changes", 0), 2);
    EXPECT_EQ(store.get_float("kind changes", -1), -1);
    EXPECT_EQ(store.get_int("overwritten", 0), 5);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(SettingsStore, MissingAndWrongTypedKeysReadAsTheFallback) {
    SqliteSettingsStore store(dir.db(), log);
    store.set_int("count", 4);
    store.set_float("ratio", 0.5f);
    EXPECT_FALSE(store.has_key("absent"));
    EXPECT_EQ(store.get_int("absent", 11), 11);
    EXPECT_EQ(store.get_float("absent", 1.25f), 1.25f);
    EXPECT_TRUE(store.has_key("count"));
    // The kinds are not converted: the stored int 4 asked for as a float gives the fallback 9.5,
    // although has_key says the key exists.
    EXPECT_EQ(store.get_float("count", 9.5f), 9.5f);
    EXPECT_TRUE(store.has_key("ratio"));
    EXPECT_EQ(store.get_int("ratio", 12), 12);
    EXPECT_FALSE(store.has_key("Count")) << "keys are case-sensitive";

    // Not a number cannot be stored and leaves the value as it was.
    store.set_float("ratio", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.get_float("ratio", 0), 0.5f);
}

TEST_F(SettingsStore, DeleteAllEmptiesTheStoreOnDiskToo) {
    {
        SqliteSettingsStore store(dir.db(), log);
        store.set_int("a", 1);
        store.set_float("b", 2.0f);
        store.delete_all();
        EXPECT_FALSE(store.has_key("a"));
        EXPECT_FALSE(store.has_key("b"));
        // Set after the reset, so the reopened store must show that the delete did not swallow
        // later writes.
        store.set_int("after", 3);
    }
    SqliteSettingsStore store(dir.db(), log);
    EXPECT_FALSE(store.has_key("a"));
    EXPECT_FALSE(store.has_key("b"));
    EXPECT_EQ(store.get_int("after", 0), 3);
}

TEST_F(SettingsStore, TracesOnlyChangedValues) {
    Clock clock;
    Trace trace(clock);
    std::vector<std::string> lines;
    // The clock is never advanced, so each line starts with f=0 t=0.000 and only the key and value
    // differ.
    trace.set_sink([&](std::string_view line) { lines.emplace_back(line); });
    {
        SqliteSettingsStore store(dir.db(), log, &trace);
        store.set_int("LevelReleased", 2);
        store.set_int("LevelReleased", 2);
        store.set_float("Volume", 0.25f);
        store.set_float("Volume", 0.25f);
        store.set_float("LevelReleased", 2.0f); // the same number as another kind is a change
        store.set_int("neg", -40);
        // The reset has no trace line of its own; it shows only in that the same -40 is traced
        // again afterwards.
        store.delete_all();
        store.set_int("neg", -40); // gone with delete_all, so set again
    }
    SqliteSettingsStore reopened(dir.db(), log, &trace);
    reopened.set_int("neg", -40); // loaded at open: unchanged
    EXPECT_THAT(lines, ElementsAre("f=0 t=0.000 store LevelReleased 2", "f=0 t=0.000 store Volume 0.250",
                                   "f=0 t=0.000 store LevelReleased 2.000", "f=0 t=0.000 store neg -40",
                                   "f=0 t=0.000 store neg -40"));
}

TEST_F(SettingsStore, UnchangedSetsDoNotTouchTheDisk) {
    // Every commit appends to the write-ahead log; a set that writes nothing leaves it as it was.
    const fs::path wal = dir.db().string() + "-wal";
    {
        SqliteSettingsStore store(dir.db(), log);
        store.set_int("a", 1);
        store.set_float("b", 0.5f);
    }
    SqliteSettingsStore store(dir.db(), log);
    // A log that does not exist counts as size 0, so the comparison works whether or not opening
    // the store created one.
    const auto size_of_log = [&] { return fs::exists(wal) ? fs::file_size(wal) : 0; };
    // The baseline is taken after the open, so anything that opening writes is not blamed on the
    // sets.
    const auto before = size_of_log();
    const auto db_time = fs::last_write_time(dir.db());
    for (int frame = 0; frame < 100; ++frame) {
        store.set_int("a", 1);
        store.set_float("b", 0.5f);
    }
    EXPECT_EQ(size_of_log(), before);
    EXPECT_EQ(fs::last_write_time(dir.db()), db_time);

    // The counterpart to the loop: it shows that the log size does react to a write, so the
    // equality above means something.
    store.set_int("a", 2);
    EXPECT_GT(size_of_log(), before) << "a changed value must be written";
}

TEST_F(SettingsStore, CreatesItsFolderWhenMissing) {
    const fs::path file = dir.path() / "deep" / "er" / "settings.db";
    {
        SqliteSettingsStore store(file, log);
        EXPECT_TRUE(store.persistent());
        store.set_int("x", 1);
    }
    EXPECT_TRUE(fs::is_regular_file(file));
    // The temporary store is closed at the end of the statement, and the value comes from the file
    // made two missing folders deep.
    EXPECT_EQ(SqliteSettingsStore(file, log).get_int("x", 0), 1);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(SettingsStore, KeepsWorkingInMemoryWhenNoFileCanBeCreated) {
    // A file where the folder should be works even for root, unlike a read-only folder.
    write_file(dir.path() / "blocker", "x");
    std::vector<fs::path> files{dir.path() / "blocker" / "settings.db"};
    // Root ignores permission bits, so the locked folder would not stop it and only the blocker
    // case is run.
    if (::geteuid() != 0) {
        const fs::path locked = dir.path() / "locked";
        fs::create_directory(locked);
        // Read and execute let the folder be listed and entered; without write no file can be
        // created in it.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        files.push_back(locked / "settings.db");
    }
    Clock clock;
    Trace trace(clock);
    std::vector<std::string> lines;
    trace.set_sink([&](std::string_view line) { lines.emplace_back(line); });
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // The log and the trace lines are shared by all the paths, and the counts below are per
        // path.
        log.clear();
        lines.clear();
        SqliteSettingsStore store(file, log, &trace);
        EXPECT_FALSE(store.persistent());
        store.set_int("a", 1);
        store.set_float("b", 2.5f);
        store.set_int("a", 3);
        store.delete_all();
        store.set_int("c", 4);
        EXPECT_FALSE(store.has_key("a"));
        EXPECT_EQ(store.get_int("c", 0), 4);
        ASSERT_EQ(log.lines().size(), 1u) << "said once, not per set";
        EXPECT_THAT(log.lines()[0], StartsWith("[runtime] settings store: " + file.string()));
        EXPECT_THAT(log.lines()[0], HasSubstr("kept in memory only"));
        // Sets a 1, b 2.5, a 3 and c 4 make four lines: in memory-only mode a change is traced at
        // once, and delete_all adds none.
        EXPECT_EQ(lines.size(), 4u);
    }
    if (files.size() > 1) fs::permissions(dir.path() / "locked", fs::perms::owner_all);
}

TEST_F(SettingsStore, UsesTheValuesOfAReadOnlyFileWithoutWritingIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    {
        SqliteSettingsStore store(dir.db(), log);
        store.set_int("LevelReleased", 4);
    }
    fs::permissions(dir.db(), fs::perms::owner_read);
    // Read after the first store has closed, so the bytes include its commit and must be the same
    // at the end.
    const std::string before = read_file(dir.db());
    {
        SqliteSettingsStore store(dir.db(), log);
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.get_int("LevelReleased", 0), 4);
        // The change is visible to this store's own reads but must not reach the file.
        store.set_int("LevelReleased", 5);
        EXPECT_EQ(store.get_int("LevelReleased", 0), 5);
    }
    EXPECT_EQ(read_file(dir.db()), before);
    EXPECT_THAT(files_named(dir.path(), "settings.db.damaged"), IsEmpty()) << "read-only is not damaged";
    // One line for the open; the set of 5 adds nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], HasSubstr("read-only file"));
    fs::permissions(dir.db(), fs::perms::owner_all);
}

// Another program's connection to the store's file, holding its write lock until released.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock right away, without a write of its own, so other
        // connections find the database locked until the COMMIT. The store has its file open
        // already in these tests and stays its owner.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;
    ~WriteLockHolder() { release(); }
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        // Setting db_ to null makes release() safe to repeat, so a test can release early and the
        // destructor then does nothing.
        sqlite3_close(std::exchange(db_, nullptr));
    }

private:
    sqlite3* db_ = nullptr;
};

// Frames enough for any retry interval to come round.
constexpr int kFramesToRetry = 100;

// Adds a trace whose lines are collected. clock must be declared before trace, because members are
// built in that order and the trace is constructed from the clock.
class SettingsStoreBusy : public SettingsStore {
protected:
    SettingsStoreBusy() : trace(clock) {
        trace.set_sink([this](std::string_view line) { lines.emplace_back(line); });
    }
    Clock clock;
    Trace trace;
    std::vector<std::string> lines;
};

TEST_F(SettingsStoreBusy, AChangeTheFileRefusesIsHeldNotTracedAndWrittenOnALaterFrame) {
    // Held by pointer so that reset() can close it in mid-test, before the same file is opened
    // again.
    auto store = std::make_unique<SqliteSettingsStore>(dir.db(), log, &trace);
    store->set_int("Level", 1);
    // Taken after Level 1 is committed, so that value is in the file and already traced.
    WriteLockHolder other(dir.db());

    store->set_int("Level", 2);
    // Replaces the held 2. Only the last held value of a key is written, so the trace goes from
    // Level 1 to Level 3.
    store->set_int("Level", 3);
    store->set_float("Volume", 0.5f);
    // The lock is still held, so the retries made in these frames fail, and they must not add log
    // lines.
    for (int frame = 0; frame < kFramesToRetry; ++frame) store->end_frame();

    EXPECT_EQ(store->get_int("Level", 0), 3) << "the game reads what it set";
    EXPECT_THAT(lines, ElementsAre("f=0 t=0.000 store Level 1")) << "nothing traced before it is committed";
    ASSERT_EQ(log.lines().size(), 1u) << "one line for the failing, not one per change or frame";
    EXPECT_EQ(log.lines()[0], "[runtime] settings store: cannot write Level to " + dir.db().string() +
                                  " (database is locked); holding changes in memory and trying again");

    other.release();
    // Stops as soon as both held changes are traced, so the test does not depend on the exact
    // retry interval.
    for (int frame = 0; frame < kFramesToRetry && lines.size() < 3; ++frame) store->end_frame();
    EXPECT_THAT(
        lines, ElementsAre("f=0 t=0.000 store Level 1", "f=0 t=0.000 store Level 3", "f=0 t=0.000 store Volume 0.500"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1],
              "[runtime] settings store: " + dir.db().string() + " can be written again; the held changes are saved");

    // Written for good: the next change goes straight to the file again.
    store->set_int("Level", 4);
    // The fourth line is there without an end_frame call, so the set itself wrote the value.
    EXPECT_EQ(lines.size(), 4u);
    store.reset();
    SqliteSettingsStore reopened(dir.db(), log);
    EXPECT_EQ(reopened.get_int("Level", 0), 4);
    EXPECT_EQ(reopened.get_float("Volume", 0), 0.5f);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SettingsStoreBusy, HeldChangesKeepTheirOrderWithAResetAndAreWrittenAtClose) {
    {
        SqliteSettingsStore store(dir.db(), log, &trace);
        store.set_int("Level", 3);
        store.set_int("Kept", 1);
        WriteLockHolder other(dir.db());
        // Held, then dropped by the reset, so Level 5 appears neither in the file nor in the
        // trace.
        store.set_int("Level", 5);
        store.delete_all(); // the reset goes before what follows it and drops what came before
        store.set_int("After", 7);
        // No frame ends after this, so the held reset and After 7 can only be written when the
        // store closes at the end of the block.
        other.release();
    }
    SqliteSettingsStore reopened(dir.db(), log);
    EXPECT_FALSE(reopened.has_key("Level"));
    EXPECT_FALSE(reopened.has_key("Kept"));
    EXPECT_EQ(reopened.get_int("After", 0), 7);
    EXPECT_THAT(lines,
                ElementsAre("f=0 t=0.000 store Level 3", "f=0 t=0.000 store Kept 1", "f=0 t=0.000 store After 7"));
}

TEST_F(SettingsStoreBusy, ChangesTheFileStillRefusesAtCloseAreSaidLost) {
    {
        std::optional<WriteLockHolder> other; // outlives the store: the lock is held while it closes
        SqliteSettingsStore store(dir.db(), log, &trace);
        store.set_int("Level", 3);
        // Locked only after Level 3 is committed, which leaves 3 as the value to find in the file
        // afterwards.
        other.emplace(dir.db());
        store.set_int("Level", 4);
        store.set_int("Kept", 1);
        // Drops the line about the first refused write, so what remains is what closing the store
        // says. The two lost changes are Level 4 and Kept 1.
        log.clear();
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], HasSubstr("(database is locked); 2 changes made since are lost"));
    EXPECT_THAT(lines, ElementsAre("f=0 t=0.000 store Level 3"));
    EXPECT_EQ(SqliteSettingsStore(dir.db(), log).get_int("Level", 0), 3);
}

// One way a file can be found broken, and what it looked like on disk.
struct Damage {
    // Becomes part of the test's name, so it may hold only characters that gtest allows there.
    const char* name;
    // Called with a path where nothing exists yet; it has to leave the broken file, or folder,
    // there.
    std::function<void(const fs::path& file)> make;
};

class SettingsStoreDamage : public ::testing::TestWithParam<Damage> {
protected:
    StoreTestDir dir;
    Log log;
};

TEST_P(SettingsStoreDamage, IsMovedAsideWithOneLogLineAndTheStoreStartsEmpty) {
    const fs::path file = dir.db();
    GetParam().make(file);
    // In one case a folder stands in the file's place, and that has no bytes to compare.
    const bool was_file = fs::is_regular_file(file);
    const std::string original = was_file ? read_file(file) : "";
    // A stale log of the damaged file must go with it, never be replayed into the new one.
    write_file(file.string() + "-wal", "stale log");

    {
        SqliteSettingsStore store(file, log);
        // Moving the damaged file aside must leave a working store with a new file, not one that
        // keeps to memory.
        EXPECT_TRUE(store.persistent());
        EXPECT_FALSE(store.has_key("planted"));
        store.set_int("fresh", 1);
    }
    const auto aside = files_named(dir.path(), "settings.db.damaged-");
    // The file, its log, and the shared-memory index SQLite may have made while looking at it.
    ASSERT_GE(aside.size(), 2u);
    // The shortest name sorts first: the database itself, with its side files behind it.
    const fs::path moved = dir.path() / aside[0];
    if (was_file) {
        EXPECT_EQ(read_file(moved), original) << "moved as found";
    }
    // The log keeps the "-wal" ending behind the new name, so the pair still belongs together for
    // anyone who looks into the damage.
    EXPECT_EQ(read_file(moved.string() + "-wal"), "stale log");
    for (const fs::path& name : aside) EXPECT_THAT(name.string(), StartsWith(aside[0].string()));

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], StartsWith("[runtime] settings store: " + file.string() + " is damaged ("));
    EXPECT_THAT(log.lines()[0], HasSubstr("moved aside to " + aside[0].string() + ", starting empty"));

    log.clear();
    // The second open must find the new file in order: the value is there and nothing is logged or
    // moved again.
    SqliteSettingsStore reopened(file, log);
    EXPECT_EQ(reopened.get_int("fresh", 0), 1);
    EXPECT_THAT(log.lines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsStoreDamage,
    ::testing::Values(
        Damage{"Garbage", [](const fs::path& f) { write_file(f, std::string(5000, '\x5a') + "planted"); }},
        Damage{"ForeignSchema",
               [](const fs::path& f) { run_sql(f, "CREATE TABLE scores (player TEXT, planted INTEGER);"); }},
        // Ours by its header, but a layout this build does not know.
        Damage{"FutureVersion",
               [](const fs::path& f) {
                   { SqliteSettingsStore(f, *std::make_unique<Log>()).set_int("planted", 1); }
                   // The temporary store above is closed at its semicolon, so its value is in the
                   // file before the version is changed.
                   run_sql(f, "PRAGMA user_version = 9;");
               }},
        Damage{"SettingsTableMissing",
               [](const fs::path& f) {
                   { SqliteSettingsStore(f, *std::make_unique<Log>()).set_int("planted", 1); }
                   run_sql(f, "DROP TABLE settings; CREATE TABLE other (x);");
               }},
        Damage{"CorruptPage",
               [](const fs::path& f) {
                   {
                       Log quiet;
                       SqliteSettingsStore store(f, quiet);
                       // Enough rows to spread the table over several pages; the size check below
                       // wants more than 3 * 4096 = 12288 bytes.
                       for (int i = 0; i < 400; ++i) store.set_int("planted" + std::to_string(i), i);
                   }
                   // Scribble over the pages after the header page: the table's B-tree.
                   std::string bytes = read_file(f);
                   ASSERT_GT(bytes.size(), 3 * 4096u);
                   // The first 4096 bytes stay as they are, so the header still looks right and
                   // the damage lies in the pages behind it. At each page start, i is a multiple
                   // of 4096 and i * 37 ends in a zero byte, which is no valid B-tree page type.
                   for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37);
                   write_file(f, bytes);
               }},
        Damage{"FolderInItsPlace", [](const fs::path& f) { fs::create_directory(f); }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// SQLite's verdict on a damaged page runs over many lines, one per bad cell: the log keeps it to one.
TEST_F(SettingsStore, AFailedIntegrityCheckIsSaidOnOneLogLine) {
    {
        SqliteSettingsStore store(dir.db(), log);
        for (int i = 0; i < 400; ++i) store.set_int("planted" + std::to_string(i), i);
    }
    // Cell offsets of the third page, past the page header, pointed beyond the page.
    constexpr std::size_t kPage = 4096;
    // Pages count from 1, so the third starts at 2 * 4096 = 8192, and the scribble starts at 8392.
    constexpr std::size_t kCellPointers = 2 * kPage + 200;
    // A cell pointer takes two bytes, so 60 bytes spoil 30 of them. Each becomes 0xFFFF = 65535,
    // far beyond a page of 4096 bytes.
    constexpr std::size_t kScribbled = 60;
    std::string bytes = read_file(dir.db());
    ASSERT_GT(bytes.size(), kCellPointers + kScribbled);
    std::fill_n(bytes.begin() + kCellPointers, kScribbled, '\xff');
    write_file(dir.db(), bytes);

    SqliteSettingsStore store(dir.db(), log);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    // The doubled backslash expects a backslash and an n as two characters: the line breaks in
    // SQLite's text are escaped, not dropped.
    EXPECT_THAT(line, HasSubstr(" is damaged (integrity check: \"*** in database main ***\\nOn tree page 3"));
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Thirty bad cells could give a very long message, so the quoted text has to be cut as well as
    // put on one line.
    EXPECT_LT(line.size(), 400u) << line;
}

// The data folder, for every way the environment can give it.
TEST(SettingsStoreDataDir, FollowsTheXdgConventionWithTheHomeFolderAsFallback) {
    struct Case {
        // An empty optional means the variable is unset, which is a different case from being set
        // to an empty string.
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/fieldops"},
        {std::nullopt, "/home/p", "/home/p/.local/share/fieldops"},
        {"", "/home/p", "/home/p/.local/share/fieldops"},
        {"relative/path", "/home/p", "/home/p/.local/share/fieldops"}, // not absolute: ignored
    };
    // Copies the text, because the pointer from getenv may stop being valid once setenv changes
    // the variable.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1);
        else ::unsetenv(name);
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    for (const Case& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        // EXPECT and not ASSERT: a failing case must not return before the variables are put back
        // below.
        EXPECT_EQ(default_data_dir(), c.expected) << c.xdg.value_or("(unset)");
    }
    // The environment belongs to the whole process, so later tests would otherwise run with the
    // last case's folders.
    put("XDG_DATA_HOME", xdg);
    put("HOME", home);
    EXPECT_EQ(settings_file("/d"), fs::path("/d/settings.db"));
}

} // namespace
} // namespace fieldops
