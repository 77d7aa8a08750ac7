#include "host/core/id_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fieldops {
namespace {

// Objects are only compared by address here, never used.
SceneObject* object_no(std::size_t i) { return reinterpret_cast<SceneObject*>(static_cast<std::uintptr_t>(i + 1) * 8); }

// Enough ids to grow the index several times from empty, with and without room reserved, and with look-ups
// between the adds or only after them: every id finds its first object, each repeat is handed out once, in the
// order it was added, and an id never added finds nothing.
TEST(IdTable, EveryIdFindsItsFirstObjectAndEachRepeatIsHandedOutOnce) {
    std::vector<std::string> ids;
    for (int i = 0; i < 5000; ++i) ids.push_back("o" + std::to_string(i));
    ids.emplace_back(""); // an empty view is an id like any other
    for (const bool reserved : {false, true}) {
        for (const bool looked_up_between : {false, true}) {
            SCOPED_TRACE(std::string(reserved ? "reserved" : "grown") + (looked_up_between ? ", looked up" : ""));
            IdTable table;
            if (reserved) table.reserve(ids.size());
            std::vector<std::uint32_t> repeats;
            const auto take = [&] {
                for (const IdTable::Entry& e : table.take_repeats()) repeats.push_back(e.where);
            };
            for (std::size_t i = 0; i < ids.size(); ++i) {
                table.add(ids[i], object_no(i), static_cast<std::uint32_t>(i));
                if (i % 7 == 0) table.add(ids[i], object_no(0), static_cast<std::uint32_t>(100'000 + i));
                if (looked_up_between && i % 500 == 0) {
                    ASSERT_EQ(table.find(ids[i]), object_no(i));
                    take();
                }
            }
            take();
            take(); // nothing twice
            std::vector<std::uint32_t> expected;
            for (std::size_t i = 0; i < ids.size(); i += 7) expected.push_back(static_cast<std::uint32_t>(100'000 + i));
            EXPECT_EQ(repeats, expected);
            EXPECT_EQ(table.size(), ids.size());
            for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(table.find(ids[i]), object_no(i)) << ids[i];
            EXPECT_EQ(table.find("o5000"), nullptr);
            EXPECT_EQ(table.find("o12 "), nullptr);
        }
    }
    EXPECT_EQ(IdTable().find("anything"), nullptr);
}

} // namespace
} // namespace fieldops
