/*
 * Gives the tests a common set of tags, short helpers that turn names into tags and containers,
 * and printers that googletest uses to show values in failures. Tag and Tags ask the manager for
 * each name, so a name has to be in its dictionary by then.
 */
#pragma once

#include "GameplayTagsManager.h"
#include "NativeGameplayTags.h"

// Tags the engine tests define in code, as a game module would.
namespace TestTags
{
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Sword_Long);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Sword_Short);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Bow);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Armor);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Armor_Helmet);
UE_DECLARE_GAMEPLAY_TAG_EXTERN(Solo);
}

// Requests a tag that must exist.
inline FGameplayTag Tag(const char* Name)
{
    return UGameplayTagsManager::Get().RequestGameplayTag(FName(Name));
}

inline FGameplayTagContainer Tags(std::initializer_list<const char*> Names)
{
    FGameplayTagContainer Result;
    for (const char* Name : Names)
    {
        Result.AddTag(Tag(Name));
    }
    return Result;
}

#include <ostream>

// Readable values in test failures.
inline void PrintTo(const FString& Value, std::ostream* Os) { *Os << '"' << *Value << '"'; }
inline void PrintTo(const FName& Value, std::ostream* Os) { *Os << *Value.ToString(); }
inline void PrintTo(const FGameplayTag& Value, std::ostream* Os) { *Os << *Value.ToString(); }
// Each element goes to the PrintTo overload for its type, so two names print as [A, B], while
// strings also get quotes.
template <typename T>
void PrintTo(const TArray<T>& Values, std::ostream* Os)
{
    *Os << '[';
    for (int32 Index = 0; Index < Values.Num(); ++Index)
    {
        *Os << (Index > 0 ? ", " : "");
        PrintTo(Values[Index], Os);
    }
    *Os << ']';
}
