#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"

class UWorld;

// A player's visible UI tags: a widget registered for a tag is shown while the set holds the tag.
// The player's UI visibility component owns one of these.
class FRZ_UIVisibilityTags
{
public:
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnVisibleTagsChanged, const FRZ_UIVisibilityTags&);

    // Adds a valid tag not yet held; answers whether the set changed.
    bool AddTag(const FGameplayTag& Tag);
    // Removes a held tag; answers whether the set changed.
    bool RemoveTag(const FGameplayTag& Tag);
    bool HasTagExact(const FGameplayTag& Tag) const;
    const FGameplayTagContainer& GetTags() const { return VisibleTags; }

    // Broadcast after every change.
    FOnVisibleTagsChanged OnVisibleTagsChanged;

private:
    FGameplayTagContainer VisibleTags;
};

// The console commands "RZ.UI.VisibilitySubsystem.Add <Tag>" and "RZ.UI.VisibilitySubsystem.Remove
// <Tag>" act on the visible UI tags of the command's world's local player, which the UI code
// hands out through this resolver. Without a resolver, or when it answers null, the commands log
// that no player UI is reachable.
DECLARE_DELEGATE_RetVal_OneParam(FRZ_UIVisibilityTags*, FRZ_UIVisibilityTagsResolver, UWorld* /*World*/);

struct FRZ_UIVisibilityCommands
{
    static FRZ_UIVisibilityTagsResolver& OnResolveVisibilityTags();

    static void AddVisibilityTag(const TArray<FString>& Args, UWorld* World);
    static void RemoveVisibilityTag(const TArray<FString>& Args, UWorld* World);
};
