// A test executable for the shard runner's own tests: what its tests do depends on TW_SHARD_FIXTURE
// ("pass", "fail", "lean" or "crash"), so one executable shows each way a shard can end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
std::string Mode()
{
    const char* Value = std::getenv("TW_SHARD_FIXTURE");
    return Value ? Value : "pass";
}

// Set by each of the two leaning tests, so the one that runs second sees the other's state.
bool GLeanerRan = false;
} // namespace

TEST(ShardFixture, Plain) { EXPECT_EQ(1 + 1, 2); }

TEST(ShardFixture, BrokenWhenAsked) { EXPECT_NE(Mode(), "fail"); }

TEST(ShardFixture, CrashesWhenAsked)
{
    if (Mode() == "crash") std::abort();
}

// Each passes alone; together, whichever runs second fails.
TEST(ShardFixtureLeaning, First)
{
    if (Mode() == "lean")
    {
        EXPECT_FALSE(GLeanerRan);
    }
    GLeanerRan = true;
}
TEST(ShardFixtureLeaning, Second)
{
    if (Mode() == "lean")
    {
        EXPECT_FALSE(GLeanerRan);
    }
    GLeanerRan = true;
}

TEST(ShardFixture, DISABLED_NeverRuns) { FAIL(); }
TEST(DISABLED_ShardFixtureOff, NeverRuns) { FAIL(); }

class ShardFixtureParam : public testing::TestWithParam<int>
{
};
TEST_P(ShardFixtureParam, Positive) { EXPECT_GT(GetParam(), 0); }
INSTANTIATE_TEST_SUITE_P(Values, ShardFixtureParam, testing::Values(1, 2));

template <typename T> class ShardFixtureTyped : public testing::Test
{
};
using ShardFixtureTypes = testing::Types<int, long>;
TYPED_TEST_SUITE(ShardFixtureTyped, ShardFixtureTypes);
TYPED_TEST(ShardFixtureTyped, Sized) { EXPECT_GT(sizeof(TypeParam), 0u); }
