#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Names that arrive from outside (a peer's class path, a content file) may be any text: lookups
// answer null for those that name nothing, however they are made of separators.
TEST(ObjectLookup, PathsOfSeparatorsAndSingleNamesAmongThemFindNothing)
{
    for (const TCHAR* Path : {TEXT("."), TEXT(":"), TEXT("/"), TEXT("//"), TEXT("a."), TEXT(".a"), TEXT("/a"), TEXT("a:"), TEXT(":a"),
                              TEXT("/Script/"), TEXT("..."), TEXT("/./.")})
    {
        SCOPED_TRACE(Path);
        EXPECT_EQ(StaticFindObject(nullptr, nullptr, Path), nullptr);
        EXPECT_EQ(StaticFindFirstObject(nullptr, Path), nullptr);
        EXPECT_EQ(FindObject<UClass>(nullptr, Path), nullptr);
    }
    // A real class is still found by its path and by its bare name.
    EXPECT_EQ(FindObject<UClass>(nullptr, *UObject::StaticClass()->GetPathName()), UObject::StaticClass());
    EXPECT_EQ(StaticFindFirstObject(UClass::StaticClass(), TEXT("Object")), UObject::StaticClass());
}
