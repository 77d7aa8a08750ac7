/*
 * Forks child processes that stand for other running games and checks that one store at a time
 * owns a settings folder while the others work on a read-only copy in memory. A ChildGame opens
 * its store after the fork and sends one line back over a pipe, and a Gate holds children at a
 * chosen point, so stores overlap by design and not by lucky timing. In the start-up race the
 * parent opens the start gate, reads the reports, opens the finish gate and then collects the exit
 * statuses. A store opened afterwards shows what really reached the file.
 */
#include "host/core/log.hpp"
#include "host/store/sqlite_settings_store.hpp"
#include "host/store/store_test_dir.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fieldops {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::StoreTestDir;

constexpr int kGames = 8;
constexpr int kRounds = 12;
// The expected log line is put together from pieces: the file's path, kInUse, what the store
// starts from, then kMemoryOnly.
constexpr const char* kInUse = " is in use by another running game; ";
constexpr const char* kMemoryOnly = "; settings are kept in memory only";

// Children wait at a gate until the parent opens it. A child must shut its copies of the write ends first.
class Gate {
public:
    Gate() { EXPECT_EQ(::pipe(fds_), 0); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate() {
        open();
        ::close(fds_[0]);
    }
    // In a child this closes only the child's own copy, so the gate stays shut while the parent
    // holds its end. A child that kept its copy would block itself in wait(), because the pipe
    // could not reach its end.
    void shut_write_end() { open(); }
    void wait() const {
        char c;
        // No byte is ever sent: read() blocks while some process still has the write end open and
        // returns 0 when the last copy is closed, which releases all waiting children together.
        while (::read(fds_[0], &c, 1) > 0) {
        }
    }
    // The -1 makes a second call do nothing. The destructor calls this again on a gate that is
    // already open, and by then the old descriptor number may belong to something else.
    void open() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// A game in a child process. Its body reports one line, which the parent reads with report().
class ChildGame {
public:
    // The body gets its report's write end; the child shuts every gate's write end before it runs.
    ChildGame(std::vector<Gate*> gates, const std::function<void(int report)>& body) {
        // The pipe must exist before the fork so that both processes inherit it; each then closes
        // the end it does not use.
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            for (Gate* g : gates) g->shut_write_end();
            // The body runs inside the constructor, on the child's copy of the parent's memory, so
            // captured references still hold. The _exit after it keeps the child from running the
            // rest of the test or the destructors of objects it inherited.
            body(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        // With the parent's write end closed, report() sees the end of the pipe when the child
        // dies, and children forked later inherit no copy that would keep it open.
        report_fd_ = fds[0];
    }
    ChildGame(const ChildGame&) = delete;
    ChildGame& operator=(const ChildGame&) = delete;
    ~ChildGame() {
        if (pid_ > 0) wait();
        ::close(report_fd_);
    }
    // Up to the report's newline; empty when the child ended without one.
    std::string report() const {
        // Reading byte by byte takes nothing beyond the newline out of the pipe.
        std::string line;
        char c;
        while (::read(report_fd_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Call it only before wait(), which sets pid_ to -1: kill() takes -1 to mean every process it
    // may signal.
    void kill() const { ::kill(pid_, SIGKILL); }
    // Returns the raw waitpid status: 0 for an exit with code 0, 512 on Linux for the _exit(2) in
    // send(). It blocks until the child ends, so a gate the child waits at has to be opened first.
    int wait() {
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        return status;
    }

private:
    pid_t pid_ = -1;
    int report_fd_ = -1;
};

void send(int fd, const std::string& line) {
    const std::string text = line + "\n";
    // A gtest failure inside a child would not reach the parent's result, so a failed report shows
    // up as a nonzero exit status instead.
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(2);
}

// "persistent" or "memory", then the store's log lines, one report line in all.
std::string describe(const SqliteSettingsStore& store, const Log& log) {
    std::string out = store.persistent() ? "persistent" : "memory";
    for (const std::string& line : log.lines()) out += " | " + line;
    return out;
}

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename().string());
    // Directory order is unspecified, and ElementsAre compares in order.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SettingsFolderLock, GamesStartedAtOnceOnAFreshFolderLeaveOneWholeStoreWithTheOwnersValue) {
    StoreTestDir dir;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Neither folder level exists yet, so the games also race to create them.
        const fs::path data = dir.path() / ("round" + std::to_string(round)) / "data";
        const fs::path file = settings_file(data);
        Gate start;
        Gate finish; // every store stays open until all have reported
        std::vector<std::unique_ptr<ChildGame>> games;
        for (int g = 0; g < kGames; ++g) {
            games.push_back(std::make_unique<ChildGame>(std::vector<Gate*>{&start, &finish}, [&, g](int report) {
                start.wait();
                Log log;
                SqliteSettingsStore store(file, log);
                // Each game stores its own number, so the value left in the file names the game
                // that wrote it.
                store.set_int("LevelReleased", g + 1);
                send(report, std::to_string(g + 1) + " " + describe(store, log));
                finish.wait();
            }));
        }
        start.open();
        int owner = 0;
        for (const auto& game : games) {
            const std::string report = game->report();
            // Matches only an owner that logged nothing, since describe() puts log lines after the
            // word. For "5 persistent", stoi stops at the space and gives owner 5.
            if (report.ends_with(" persistent")) {
                EXPECT_EQ(owner, 0) << "two games own one folder";
                owner = std::stoi(report);
            } else {
                // The owner may not have saved its release yet: the copy holds it or nothing.
                EXPECT_THAT(report.substr(report.find(' ')),
                            ::testing::AnyOf(" memory | [runtime] settings store: " + file.string() + kInUse +
                                                 "starting from a read-only copy of its 0 saved values" + kMemoryOnly,
                                             " memory | [runtime] settings store: " + file.string() + kInUse +
                                                 "starting from a read-only copy of its 1 saved values" + kMemoryOnly));
            }
        }
        // Only now may stores close. An owner that closed earlier would leave the folder free for
        // a game that had not opened its store yet, and two games could report "persistent".
        finish.open();
        for (const auto& game : games) EXPECT_EQ(game->wait(), 0);
        ASSERT_NE(owner, 0) << "no game owned the folder";

        // With all stores closed, SQLite's own side files are gone and only the lock file stays
        // beside the database. A further name would mean that a game took a half-made file for a
        // damaged one.
        EXPECT_THAT(files_in(data), ElementsAre("settings.db", "settings.db.lock")) << "nothing moved aside";
        Log log;
        SqliteSettingsStore store(file, log);
        EXPECT_EQ(store.get_int("LevelReleased", 0), owner);
        EXPECT_THAT(log.lines(), IsEmpty());
    }
}

TEST(SettingsFolderLock, ASecondGameKeepsToMemoryAndCannotPutAReleaseBackwards) {
    StoreTestDir dir;
    {
        Log log;
        SqliteSettingsStore first(dir.db(), log);
        first.set_int("LevelReleased", 3);
        // It needs no gate: first stays open until the parent has collected this child, so the two
        // stores are sure to overlap.
        ChildGame second({}, [&](int report) {
            Log child_log;
            SqliteSettingsStore store(dir.db(), child_log);
            store.set_int("LevelReleased", 2); // what it read at open, released again
            send(report, describe(store, child_log) + " | " + std::to_string(store.get_int("LevelReleased", 0)));
        });
        EXPECT_EQ(second.report(), "memory | [runtime] settings store: " + dir.db().string() + kInUse +
                                       "starting from a read-only copy of its 1 saved values" + kMemoryOnly + " | 2");
        EXPECT_EQ(second.wait(), 0);
        EXPECT_TRUE(first.persistent());
        EXPECT_THAT(log.lines(), IsEmpty());
    }
    Log log;
    // The block above has closed first, so this store reads the file itself: 3, not the 2 that the
    // second game set in memory.
    EXPECT_EQ(SqliteSettingsStore(dir.db(), log).get_int("LevelReleased", 0), 3);
}

// A second game shows the progress the owner has committed, not a store with every level locked, and leaves
// the owner's file as it was; what is not a settings store gives it nothing.
TEST(SettingsFolderLock, ASecondGameStartsFromACopyOfWhatTheOwnerCommittedAndWritesNothing) {
    StoreTestDir dir;
    Log owner_log;
    SqliteSettingsStore owner(dir.db(), owner_log);
    owner.set_int("LevelReleased", 3);
    owner.set_float("Volume", 0.25f);
    {
        Log log;
        // Both stores live in one process here, so the lock must also keep apart two opens by the
        // same process.
        SqliteSettingsStore second(dir.db(), log);
        EXPECT_FALSE(second.persistent());
        EXPECT_EQ(second.get_int("LevelReleased", 0), 3);
        EXPECT_FLOAT_EQ(second.get_float("Volume", 1.0f), 0.25f);
        EXPECT_THAT(log.lines(), ElementsAre("[runtime] settings store: " + dir.db().string() + kInUse +
                                             "starting from a read-only copy of its 2 saved values" + kMemoryOnly));
        second.set_int("LevelReleased", 1);
        // Clears the copy only; the owner's value is checked again below.
        second.delete_all();
        EXPECT_FALSE(second.has_key("Volume"));
    }
    // The owner's values, and its later changes, are the file's.
    EXPECT_EQ(owner.get_int("LevelReleased", 0), 3);
    owner.set_int("LevelReleased", 4);
    {
        Log log;
        EXPECT_EQ(SqliteSettingsStore(dir.db(), log).get_int("LevelReleased", 0), 4) << "a copy made later sees it";
    }
    EXPECT_THAT(owner_log.lines(), IsEmpty());

    // Another program's database under the owner's lock: read, found foreign, never moved aside.
    const fs::path other = dir.path() / "other";
    const fs::path foreign = settings_file(other);
    fs::create_directories(other);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        // The table has the expected name and a plausible row, so a check of the table name alone
        // would let "planted" through.
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE settings (key, value); INSERT INTO settings VALUES ('planted', 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // The test takes the lock by hand to play the owner. Without it the store would own the folder
    // and treat the foreign file as damaged, which means moving it aside.
    const int lock = ::open((foreign.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    {
        Log log;
        SqliteSettingsStore second(foreign, log);
        EXPECT_FALSE(second.has_key("planted"));
        EXPECT_THAT(log.lines(),
                    ElementsAre("[runtime] settings store: " + foreign.string() + kInUse +
                                "its saved values cannot be read (not a settings database), starting empty" +
                                kMemoryOnly));
    }
    ::close(lock);
    EXPECT_THAT(files_in(other), ElementsAre("settings.db", "settings.db.lock"));
}

// However the owner ends, the next game owns the folder.
TEST(SettingsFolderLock, TheLockGoesWithItsGameClosedOrKilled) {
    enum class End { Closes, IsKilled };
    for (const End end : {End::Closes, End::IsKilled}) {
        SCOPED_TRACE(end == End::Closes ? "closes" : "is killed");
        StoreTestDir dir;
        Gate hold;
        ChildGame owner({&hold}, [&](int report) {
            Log log;
            SqliteSettingsStore store(dir.db(), log);
            store.set_int("LevelReleased", 5);
            send(report, describe(store, log));
            hold.wait();
        });
        // Waiting for the report makes sure that the lock is held and the 5 is saved before
        // another store tries the folder.
        ASSERT_EQ(owner.report(), "persistent");
        {
            Log log;
            EXPECT_FALSE(SqliteSettingsStore(dir.db(), log).persistent()) << "the owner still runs";
        }
        // The kill has to come before the gate opens, or the child could run on and close its
        // store in the normal way.
        if (end == End::IsKilled) owner.kill();
        hold.open();
        // Once the child is collected, its descriptors are closed and the lock is gone, so the
        // next open cannot race with its exit.
        owner.wait();

        Log log;
        SqliteSettingsStore next(dir.db(), log);
        EXPECT_TRUE(next.persistent());
        EXPECT_EQ(next.get_int("LevelReleased", 0), 5);
        EXPECT_THAT(log.lines(), IsEmpty());
    }
}

} // namespace
} // namespace fieldops
