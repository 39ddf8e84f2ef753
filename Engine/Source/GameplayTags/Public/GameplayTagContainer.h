#pragma once

#include "CoreMinimal.h"
#include "GameplayTag.h"

#include <initializer_list>

struct FGameplayTagQuery;

// A set of gameplay tags: the explicit tags that were added, in the order of adding, and the
// parents they imply. "Has" tests see both (a container holding "A.B" has "A"), the "Exact"
// tests see the explicit tags only; Num, iteration, First and Last are about explicit tags.
//
// The explicit tags are the reflected value (saved and replicated); the implied parents are
// derived from them, and are derived anew when the explicit tags were written from outside.
class FGameplayTagContainer
{
    DECLARE_STRUCT(FGameplayTagContainer)

public:
    FGameplayTagContainer() = default;
    explicit FGameplayTagContainer(const FGameplayTag& Tag) { AddTag(Tag); }
    FGameplayTagContainer(std::initializer_list<FGameplayTag> Tags);

    static FGameplayTagContainer CreateFromArray(const TArray<FGameplayTag>& SourceTags);
    static const FGameplayTagContainer EmptyContainer;

    // Queries. An empty (invalid) tag is never held.
    bool HasTag(const FGameplayTag& TagToCheck) const;
    bool HasTagExact(const FGameplayTag& TagToCheck) const;
    // Some tag of Other is held (with parents / exactly); false when Other is empty.
    bool HasAny(const FGameplayTagContainer& Other) const;
    bool HasAnyExact(const FGameplayTagContainer& Other) const;
    // Every tag of Other is held (with parents / exactly); true when Other is empty.
    bool HasAll(const FGameplayTagContainer& Other) const;
    bool HasAllExact(const FGameplayTagContainer& Other) const;
    // The query's answer for these tags; false for an empty query.
    bool MatchesQuery(const FGameplayTagQuery& Query) const;

    int32 Num() const { return GameplayTags.Num(); }
    bool IsEmpty() const { return GameplayTags.IsEmpty(); }
    bool IsValid() const { return !IsEmpty(); }
    bool IsValidIndex(int32 Index) const { return GameplayTags.IsValidIndex(Index); }
    // The explicit tag at this index; the empty tag outside the range.
    FGameplayTag GetByIndex(int32 Index) const;
    // The first / last explicit tag; the empty tag when the container is empty.
    FGameplayTag First() const;
    FGameplayTag Last() const;

    // The explicit tags of this container that match some tag of Other (with parents / exactly).
    FGameplayTagContainer Filter(const FGameplayTagContainer& Other) const;
    FGameplayTagContainer FilterExact(const FGameplayTagContainer& Other) const;
    // A container whose explicit tags are this container's explicit tags and all their parents.
    FGameplayTagContainer GetGameplayTagParents() const;

    // Changes.
    // Adds a valid tag that is not yet explicit, with its parents.
    void AddTag(const FGameplayTag& TagToAdd);
    // Adds without checking for a duplicate; the caller knows the tag is new.
    void AddTagFast(const FGameplayTag& TagToAdd);
    // Adds the tag unless it, or a tag below it, is already held; explicit parents of the new
    // tag are removed. Returns whether the tag was added.
    bool AddLeafTag(const FGameplayTag& TagToAdd);
    void AppendTags(const FGameplayTagContainer& Other);
    // Adds the tags of OtherA that match any tag of OtherB.
    void AppendMatchingTags(const FGameplayTagContainer& OtherA, const FGameplayTagContainer& OtherB);
    // Removes an explicit tag; the implied parents are refreshed unless bDeferParentTags (the
    // caller then calls FillParentTags). Returns whether the tag was held explicitly.
    bool RemoveTag(const FGameplayTag& TagToRemove, bool bDeferParentTags = false);
    void RemoveTags(const FGameplayTagContainer& TagsToRemove);
    void Reset(int32 Slack = 0);
    // Rebuilds the implied parents from the explicit tags.
    void FillParentTags();

    // "(GameplayTags=((TagName=\"A.B\"),(TagName=\"C\")))": the container as struct text.
    FString ToString() const;
    // The explicit tags separated by ", ", each in double quotes when bQuoted.
    FString ToStringSimple(bool bQuoted = false) const;
    // Appends the explicit tags to the array.
    void GetGameplayTagArray(TArray<FGameplayTag>& InOutGameplayTags) const { InOutGameplayTags.Append(GameplayTags); }

    // Iteration runs over the explicit tags in the order of adding.
    const FGameplayTag* begin() const { return GameplayTags.begin(); }
    const FGameplayTag* end() const { return GameplayTags.end(); }

    // Same explicit tags, in any order.
    friend bool operator==(const FGameplayTagContainer& A, const FGameplayTagContainer& B)
    {
        return A.GameplayTags.Num() == B.GameplayTags.Num() && A.HasAllExact(B);
    }

private:
    void AddParentsForTag(const FGameplayTag& Tag);
    // A value of the explicit tags in order, to tell whether ParentTags still belongs to them.
    uint32 ExplicitTagsSignature() const;
    bool AreParentTagsCurrent() const { return ParentTagsSignature == ExplicitTagsSignature(); }
    // Before a change: derives the parents anew when the explicit tags were written from outside.
    void RefreshParentTagsIfStale();
    // After a change made here: the parents belong to the explicit tags again.
    void MarkParentTagsCurrent() { ParentTagsSignature = ExplicitTagsSignature(); }
    // The parents of the explicit tags, from the cache when it is current.
    const TArray<FGameplayTag>& GetParentTags(TArray<FGameplayTag>& Scratch) const;

    friend class FGameplayTagNode;
    friend class UGameplayTagsManager;

    TArray<FGameplayTag> GameplayTags;
    // Parents of the explicit tags, each once; not saved, derived from GameplayTags.
    TArray<FGameplayTag> ParentTags;
    uint32 ParentTagsSignature = 0;
};

#include "GameplayTagQuery.h"
