#include "host/core/pool.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace fieldops {
namespace {

// Counts its lives, and may refuse to be made.
struct Tracked {
    static inline int alive = 0;
    explicit Tracked(std::string name, bool refuse = false) : name(std::move(name)) {
        if (refuse) throw std::runtime_error("refused");
        ++alive;
    }
    ~Tracked() { --alive; }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    std::string name;
};

TEST(PoolTest, ObjectsMadeInARowSitSideBySideAndFreedPlacesAreReusedLastFirst) {
    Pool<Tracked, 4> pool;
    std::vector<Tracked*> made;
    made.reserve(6);
    for (int i = 0; i < 6; ++i) made.push_back(pool.make("n" + std::to_string(i)));
    EXPECT_EQ(Tracked::alive, 6);
    EXPECT_EQ(pool.size(), 6u);
    // Within a block, each follows the one before; the fifth starts a block of its own.
    const auto gap = [](const Tracked* a, const Tracked* b) {
        return reinterpret_cast<const char*>(b) - reinterpret_cast<const char*>(a);
    };
    for (int i = 1; i < 4; ++i) EXPECT_EQ(gap(made[0], made[i]), i * gap(made[0], made[1])) << i;
    EXPECT_GE(gap(made[0], made[1]), static_cast<std::ptrdiff_t>(sizeof(Tracked)));
    EXPECT_EQ(made[5]->name, "n5");

    pool.release(made[1]);
    pool.release(made[4]);
    EXPECT_EQ(Tracked::alive, 4);
    EXPECT_EQ(pool.size(), 4u);
    Tracked* again = pool.make("again");
    EXPECT_EQ(again, made[4]);
    EXPECT_EQ(pool.make("and again"), made[1]);
    EXPECT_EQ(made[0]->name, "n0"); // its neighbours' lives left it alone

    for (Tracked* t : {made[0], made[1], made[2], made[3], made[4], made[5]}) pool.release(t);
    EXPECT_EQ(Tracked::alive, 0);
    pool.clear();
    EXPECT_EQ(pool.size(), 0u);
    Tracked* fresh = pool.make("fresh");
    EXPECT_EQ(fresh->name, "fresh");
    pool.release(fresh);
}

TEST(PoolTest, AnObjectThatThrowsWhileMadeGivesItsPlaceBack) {
    Pool<Tracked, 4> pool;
    Tracked* first = pool.make("first");
    EXPECT_THROW(pool.make("refused", true), std::runtime_error);
    EXPECT_EQ(pool.size(), 1u);
    Tracked* second = pool.make("second");
    Tracked* third = pool.make("third");
    // The refused one's place went to the second: the three sit in a row.
    EXPECT_EQ(reinterpret_cast<const char*>(second) - reinterpret_cast<const char*>(first),
              reinterpret_cast<const char*>(third) - reinterpret_cast<const char*>(second));
    for (Tracked* t : {first, second, third}) pool.release(t);
    EXPECT_EQ(Tracked::alive, 0);
}

} // namespace
} // namespace fieldops
