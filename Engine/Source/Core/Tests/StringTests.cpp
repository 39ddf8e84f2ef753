#include "CoreMinimal.h"

#include <gtest/gtest.h>

TEST(FName, ComparesWithoutCaseAndKeepsFirstDisplay)
{
    const FName A("PlayerStart");
    const FName B("playerstart");
    EXPECT_EQ(A, B);
    EXPECT_EQ(GetTypeHash(A), GetTypeHash(B));
    EXPECT_STREQ(*A.ToString(), "PlayerStart");
    EXPECT_TRUE(FName("None").IsNone());
    EXPECT_TRUE(FName().IsNone());
    EXPECT_EQ(FName("Actor_3").GetNumber(), 4);
    EXPECT_STREQ(*FName("Actor_3").ToString(), "Actor_3");
    EXPECT_NE(FName("Actor_3"), FName("Actor_4"));
}

TEST(FString, EqualityIgnoresCaseButEqualsCanBeExact)
{
    EXPECT_TRUE(FString("Hello") == FString("hello"));
    EXPECT_FALSE(FString("Hello").Equals(FString("hello")));
    EXPECT_STREQ(*FString::Printf("%s_%d", "AutoSave", 7), "AutoSave_7");
}
