#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayEffectTypes.h"
#include "GameplayTagContainer.h"

// Called with the tag and its new count.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnGameplayEffectTagCountChanged, const FGameplayTag, int32);

// Counts of tags: each explicit tag is counted, and so is each of its parents, so that a query for
// "A" finds an owner of "A.B". Counts and events live in plain arrays; an owner typically holds a
// few dozen tags.
class FGameplayTagCountContainer
{
public:
    // Changes the count of Tag (and its parents) by Delta; the count never goes below 0. Events of
    // every tag whose count changed fire after all counts are updated.
    void UpdateTagCount(const FGameplayTag& Tag, int32 Delta);
    void UpdateTagCount(const FGameplayTagContainer& Container, int32 Delta);

    // The count of the tag as matched (explicit or as a parent).
    int32 GetTagCount(const FGameplayTag& Tag) const;
    // The count of the tag added as itself.
    int32 GetExplicitTagCount(const FGameplayTag& Tag) const;

    bool HasMatchingGameplayTag(const FGameplayTag& Tag) const { return GetTagCount(Tag) > 0; }
    bool HasAllMatchingGameplayTags(const FGameplayTagContainer& Container) const;
    bool HasAnyMatchingGameplayTags(const FGameplayTagContainer& Container) const;

    // The explicit tags with a count above 0.
    const FGameplayTagContainer& GetExplicitGameplayTags() const { return ExplicitTags; }

    // The event of the tag and type, made on first use.
    FOnGameplayEffectTagCountChanged& RegisterGameplayTagEvent(const FGameplayTag& Tag,
                                                               EGameplayTagEventType::Type EventType = EGameplayTagEventType::NewOrRemoved);
    // Removes the binding from the event of the tag and type; false when it was not bound there.
    bool UnregisterGameplayTagEvent(FDelegateHandle Handle, const FGameplayTag& Tag, EGameplayTagEventType::Type EventType);
    // Fires for any tag that appears or goes.
    FOnGameplayEffectTagCountChanged OnAnyTagChangeDelegate;

    void Reset();

private:
    struct FCount
    {
        FGameplayTag Tag;
        int32 Count = 0;
    };
    struct FEvents
    {
        FGameplayTag Tag;
        FOnGameplayEffectTagCountChanged OnNewOrRemove;
        FOnGameplayEffectTagCountChanged OnAnyChange;
    };
    struct FPending
    {
        FGameplayTag Tag;
        int32 OldCount = 0;
        int32 NewCount = 0;
    };

    int32 FindCount(const TArray<FCount>& Counts, const FGameplayTag& Tag) const;
    void Change(TArray<FCount>& Counts, const FGameplayTag& Tag, int32 Delta, bool bRecord);
    void FirePending();

    TArray<FCount> TagCounts;      // explicit and parent tags
    TArray<FCount> ExplicitCounts; // explicit tags only
    FGameplayTagContainer ExplicitTags;
    TArray<FEvents> Events;
    TArray<FPending> Pending;
    TArray<FPending> Firing;
};
