#include "host/core/log.hpp"
#include "host/store/sqlite_settings_store.hpp"
#include "host/store/store_test_dir.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fieldops {
namespace {

// Write number i goes to one of kKeys keys, half of them integers and half floats, and encodes i in its value,
// so the parent can tell which write a key's value came from.
constexpr int kKeys = 48;
constexpr int kRounds = 30;
constexpr int kWritesPerRound = 100000; // far more than a round lasts: the kill always ends the child

std::string key_of(int i) { return (i % 2 ? "f" : "i") + std::to_string(i % kKeys); }

void write_number(SettingsStore& store, int i) {
    if (i % 2) store.set_float(key_of(i), static_cast<float>(i) * 0.5f);
    else store.set_int(key_of(i), i);
}

std::optional<int> read_number(const SettingsStore& store, const std::string& key) {
    if (!store.has_key(key)) return std::nullopt;
    if (key[0] == 'f') return static_cast<int>(store.get_float(key, -1.0f) * 2.0f);
    return store.get_int(key, -1);
}

// Writes from first on, reporting each write on fd once its set has returned; never returns.
[[noreturn]] void run_writer(const std::filesystem::path& file, int first, int fd) {
    Log log;
    SqliteSettingsStore store(file, log);
    for (int i = first; i < first + kWritesPerRound; ++i) {
        write_number(store, i);
        if (::write(fd, &i, sizeof i) != sizeof i) ::_exit(2);
    }
    ::_exit(0);
}

// The writes a killed child reported, read until the pipe closes.
struct Reports {
    std::vector<int> numbers;
    std::string pending;

    void take(const char* bytes, std::size_t n) {
        pending.append(bytes, n);
        while (pending.size() >= sizeof(int)) {
            int i;
            std::memcpy(&i, pending.data(), sizeof i);
            numbers.push_back(i);
            pending.erase(0, sizeof i);
        }
    }
    // Reads what is there until the deadline (or to the end of the pipe without one).
    bool read_from(int fd, std::optional<std::chrono::steady_clock::time_point> deadline) {
        char buffer[4096];
        for (;;) {
            int wait_ms = -1;
            if (deadline) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) return true;
                wait_ms = static_cast<int>(left.count());
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, wait_ms) == 0) continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return n == 0;
            take(buffer, static_cast<std::size_t>(n));
        }
    }
};

TEST(SettingsStoreCrash, EveryReportedWriteSurvivesAKillAtAnyMoment) {
    testing::StoreTestDir dir;
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> kill_after_ms(0, 40);
    std::map<std::string, int> state; // the number each key holds, as checked after the last kill
    std::size_t reported_total = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int first = round * kWritesPerRound;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            run_writer(dir.db(), first, fds[1]);
        }
        ::close(fds[1]);
        Reports reports;
        reports.read_from(fds[0], std::chrono::steady_clock::now() + std::chrono::milliseconds(kill_after_ms(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended before the kill";
        reports.read_from(fds[0], std::nullopt);
        ::close(fds[0]);
        reported_total += reports.numbers.size();

        // The set after the last reported one may have committed without being reported; no later one started.
        std::map<std::string, int> expected = state;
        for (int i : reports.numbers) expected[key_of(i)] = i;
        const int unreported = reports.numbers.empty() ? first : reports.numbers.back() + 1;

        Log log;
        SqliteSettingsStore store(dir.db(), log);
        EXPECT_THAT(log.lines(), ::testing::IsEmpty()) << "a killed writer must not leave a damaged file";
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = key_of(k);
            const std::optional<int> actual = read_number(store, key);
            const auto want = expected.find(key);
            const std::optional<int> wanted = want == expected.end() ? std::nullopt : std::optional<int>(want->second);
            if (actual != wanted) {
                EXPECT_EQ(key, key_of(unreported)) << "lost or changed: " << key;
                EXPECT_EQ(actual, unreported) << key;
            }
            if (actual) state[key] = *actual;
        }
    }
    EXPECT_GT(reported_total, 0u) << "no round got as far as a write";
}

} // namespace
} // namespace fieldops
