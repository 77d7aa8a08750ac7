#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace fieldops {
namespace {

struct Store {
    int value = 0;
};
struct Ads {};

TEST(Services, AreFoundByTheirInterfaceAndMissingOnesAreNull) {
    testing::TestWorld t(testing::registry_of<>());
    EXPECT_EQ(t.world.service<Store>(), nullptr);
    Store store;
    t.world.provide(&store);
    EXPECT_EQ(t.world.service<Store>(), &store);
    EXPECT_EQ(t.world.service<Ads>(), nullptr);
    t.world.provide<Store>(nullptr);
    EXPECT_EQ(t.world.service<Store>(), nullptr);
}

} // namespace
} // namespace fieldops
