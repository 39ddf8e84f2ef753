// Registration does not depend on the order in which static initializers run: a class of another
// source file is used here before that file's registration may have run.

#include "ReflectionTestTypes.h"

#include <gtest/gtest.h>

namespace
{
struct FEarlyUse
{
    FEarlyUse()
    {
        Class = UTestDerived::StaticClass();
        Object = NewObject<UTestDerived>();
        Object->AddToRoot();
    }
    UClass* Class = nullptr;
    UTestDerived* Object = nullptr;
};
FEarlyUse GEarlyUse;
}

TEST(Registration, TypesUsedBeforeTheirRegistrationAreComplete)
{
    ASSERT_NE(GEarlyUse.Class, nullptr);
    EXPECT_EQ(GEarlyUse.Class, UTestDerived::StaticClass());
    EXPECT_EQ(GEarlyUse.Class->GetSuperClass(), UTestBase::StaticClass());
    EXPECT_NE(GEarlyUse.Class->FindPropertyByName(TEXT("Speed")), nullptr);
    EXPECT_NE(GEarlyUse.Class->FindPropertyByName(TEXT("Health")), nullptr);
    EXPECT_NE(GEarlyUse.Class->FindFunctionByName(TEXT("AddNumbers")), nullptr);
    EXPECT_EQ(GEarlyUse.Object->Health, 150);
    EXPECT_EQ(GEarlyUse.Class->GetPathName(), FString(TEXT("/Script/CoreUObjectTests.TestDerived")));
}
