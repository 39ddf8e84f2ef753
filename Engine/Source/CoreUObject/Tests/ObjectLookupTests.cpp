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

// Text from another machine is looked up by full path only: every name of it under the one before,
// none added to the name table. A bare name, a decorated path, an empty part, a name nobody made
// or an object of another class finds nothing, where the general lookup would search or strip.
TEST(ObjectLookup, AFullPathIsTheOnlyWayToAnObjectFromOutside)
{
    const FString ClassPath = UObject::StaticClass()->GetPathName();
    struct FCase
    {
        const char* Name;
        FString Path;
        UClass* Class;
        const UObject* Want;
    };
    const FCase Cases[] = {
        {"the full path", ClassPath, UClass::StaticClass(), UObject::StaticClass()},
        {"the full path, any class", ClassPath, nullptr, UObject::StaticClass()},
        {"the bare name", TEXT("Object"), UClass::StaticClass(), nullptr},
        {"a decorated path", FString::Printf(TEXT("Class'%s'"), *ClassPath), nullptr, nullptr},
        {"a quoted path", FString::Printf(TEXT("\"%s\""), *ClassPath), nullptr, nullptr},
        {"an empty part", ClassPath.Replace(TEXT("."), TEXT("..")), nullptr, nullptr},
        {"a trailing separator", ClassPath + TEXT("."), nullptr, nullptr},
        {"another class", ClassPath, UScriptStruct::StaticClass(), nullptr},
        {"the package alone", TEXT("/Script/CoreUObject"), nullptr, UObject::StaticClass()->GetOuter()},
        {"empty", FString(), nullptr, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(StaticFindObjectByFullPath(Case.Class, Case.Path), Case.Want) << *Case.Path;
    }
    // A name nobody made is not made by looking for it.
    const FString Fresh = TEXT("NeverNamedByAnyone_") + FString::FromInt(__LINE__);
    EXPECT_EQ(StaticFindObjectByFullPath(nullptr, TEXT("/Script/CoreUObject.") + Fresh), nullptr);
    EXPECT_TRUE(FName(*Fresh, FNAME_Find).IsNone());
}
