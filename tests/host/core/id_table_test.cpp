#include "host/core/id_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

// Objects are only compared by address here, never used.
SceneObject* object_no(std::size_t i) { return reinterpret_cast<SceneObject*>(static_cast<std::uintptr_t>(i + 1) * 8); }

// Enough ids to grow the table several times from empty, with and without room reserved: every id finds its
// object, the first of a repeat keeps it, and an id never added finds nothing.
TEST(IdTable, EveryIdFindsItsFirstObjectAcrossGrowth) {
    std::vector<std::string> ids;
    for (int i = 0; i < 5000; ++i) ids.push_back("o" + std::to_string(i));
    ids.emplace_back(""); // an empty view is an id like any other
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved" : "grown");
        IdTable table;
        if (reserved) table.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_TRUE(table.try_emplace(ids[i], object_no(i)));
        for (std::size_t i = 0; i < ids.size(); i += 7) EXPECT_FALSE(table.try_emplace(ids[i], object_no(0)));
        EXPECT_EQ(table.size(), ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(table.find(ids[i]), object_no(i)) << ids[i];
        EXPECT_EQ(table.find("o5000"), nullptr);
        EXPECT_EQ(table.find("o12 "), nullptr);
    }
    EXPECT_EQ(IdTable().find("anything"), nullptr);
}

} // namespace
} // namespace fieldops
