/*
 * Keeps a list of explicit tags in GameplayTags and, derived from it, their parents in ParentTags,
 * so that a hierarchical query is a plain search of two arrays. Methods that change the explicit
 * list bring the parents up to date and then call MarkParentTagsCurrent; a deferred RemoveTag
 * leaves that to a later FillParentTags. Const queries cope with outdated parents by computing
 * them into a scratch array. The exact variants look at the explicit tags alone.
 */
#include "GameplayTagContainer.h"

#include "GameplayTagQuery.h"
#include "GameplayTagsManager.h"

const FGameplayTagContainer FGameplayTagContainer::EmptyContainer;

// Goes through AddTag, so invalid tags and repeats are dropped and the rest keep their order.
FGameplayTagContainer::FGameplayTagContainer(std::initializer_list<FGameplayTag> Tags)
{
    for (const FGameplayTag& Tag : Tags)
    {
        AddTag(Tag);
    }
}

FGameplayTagContainer FGameplayTagContainer::CreateFromArray(const TArray<FGameplayTag>& SourceTags)
{
    FGameplayTagContainer Result;
    for (const FGameplayTag& Tag : SourceTags)
    {
        Result.AddTag(Tag);
    }
    return Result;
}

// True for an explicit tag or a parent of one: a container with A.B has A, but one with A does not
// have A.B. The explicit list is searched first, which avoids the parent lookup on a direct hit.
bool FGameplayTagContainer::HasTag(const FGameplayTag& TagToCheck) const
{
    if (!TagToCheck.IsValid())
    {
        return false;
    }
    if (GameplayTags.Contains(TagToCheck))
    {
        return true;
    }
    TArray<FGameplayTag> Scratch;
    return GetParentTags(Scratch).Contains(TagToCheck);
}

bool FGameplayTagContainer::HasTagExact(const FGameplayTag& TagToCheck) const
{
    return TagToCheck.IsValid() && GameplayTags.Contains(TagToCheck);
}

// The hierarchy is applied to this container's tags, not to Other's: {A.B} has any of {A}, but {A}
// has none of {A.B}. An empty Other gives false.
bool FGameplayTagContainer::HasAny(const FGameplayTagContainer& Other) const
{
    for (const FGameplayTag& Tag : Other.GameplayTags)
    {
        if (HasTag(Tag))
        {
            return true;
        }
    }
    return false;
}

bool FGameplayTagContainer::HasAnyExact(const FGameplayTagContainer& Other) const
{
    for (const FGameplayTag& Tag : Other.GameplayTags)
    {
        if (HasTagExact(Tag))
        {
            return true;
        }
    }
    return false;
}

// An empty Other gives true, since no tag is missing.
bool FGameplayTagContainer::HasAll(const FGameplayTagContainer& Other) const
{
    for (const FGameplayTag& Tag : Other.GameplayTags)
    {
        if (!HasTag(Tag))
        {
            return false;
        }
    }
    return true;
}

bool FGameplayTagContainer::HasAllExact(const FGameplayTagContainer& Other) const
{
    for (const FGameplayTag& Tag : Other.GameplayTags)
    {
        if (!HasTagExact(Tag))
        {
            return false;
        }
    }
    return true;
}

bool FGameplayTagContainer::MatchesQuery(const FGameplayTagQuery& Query) const
{
    return Query.Matches(*this);
}

FGameplayTag FGameplayTagContainer::GetByIndex(int32 Index) const
{
    return GameplayTags.IsValidIndex(Index) ? GameplayTags[Index] : FGameplayTag();
}

FGameplayTag FGameplayTagContainer::First() const
{
    return GameplayTags.IsEmpty() ? FGameplayTag() : GameplayTags[0];
}

FGameplayTag FGameplayTagContainer::Last() const
{
    return GameplayTags.IsEmpty() ? FGameplayTag() : GameplayTags.Last();
}

// Keeps the tags that equal a tag in Other or lie below one: {A.B, C} filtered by {A} gives {A.B}.
// AddTagFast does no search for repeats, so a repeat in this container is carried over.
FGameplayTagContainer FGameplayTagContainer::Filter(const FGameplayTagContainer& Other) const
{
    FGameplayTagContainer Result;
    for (const FGameplayTag& Tag : GameplayTags)
    {
        if (Tag.MatchesAny(Other))
        {
            Result.AddTagFast(Tag);
        }
    }
    return Result;
}

FGameplayTagContainer FGameplayTagContainer::FilterExact(const FGameplayTagContainer& Other) const
{
    FGameplayTagContainer Result;
    for (const FGameplayTag& Tag : GameplayTags)
    {
        if (Tag.MatchesAnyExact(Other))
        {
            Result.AddTagFast(Tag);
        }
    }
    return Result;
}

// Returns the held tags and their parents, all as explicit tags, so exact queries on the result
// find the parents too: {A.B} becomes {A.B, A}.
FGameplayTagContainer FGameplayTagContainer::GetGameplayTagParents() const
{
    TArray<FGameplayTag> Scratch;
    const TArray<FGameplayTag>& Parents = GetParentTags(Scratch);
    FGameplayTagContainer Result;
    Result.GameplayTags = GameplayTags;
    for (const FGameplayTag& Parent : Parents)
    {
        Result.GameplayTags.AddUnique(Parent);
    }
    // The parents of a parent are already in this list, so it also fits the enlarged explicit list
    // and needs no recomputing.
    Result.ParentTags = Parents;
    Result.MarkParentTagsCurrent();
    return Result;
}

void FGameplayTagContainer::AddTag(const FGameplayTag& TagToAdd)
{
    if (TagToAdd.IsValid() && !GameplayTags.Contains(TagToAdd))
    {
        // Must come before the change. Only the new tag's parents are added below, so marking an
        // outdated list current would hide the parents still missing from it.
        RefreshParentTagsIfStale();
        GameplayTags.Add(TagToAdd);
        AddParentsForTag(TagToAdd);
        MarkParentTagsCurrent();
    }
}

// Like AddTag but without the search for a repeat, so the caller must know the tag is not held
// yet. RemoveTag takes out one occurrence only, and a repeated tag would remain after it.
void FGameplayTagContainer::AddTagFast(const FGameplayTag& TagToAdd)
{
    if (TagToAdd.IsValid())
    {
        RefreshParentTagsIfStale();
        GameplayTags.Add(TagToAdd);
        AddParentsForTag(TagToAdd);
        MarkParentTagsCurrent();
    }
}

// Keeps the container to the most specific tags. Adding A.B.C to {A, A.B, X} leaves {X, A.B.C},
// while adding A.B to {A.B.C} changes nothing and returns false.
bool FGameplayTagContainer::AddLeafTag(const FGameplayTag& TagToAdd)
{
    // Already held, explicitly or as the parent of a held tag: nothing to add.
    if (!TagToAdd.IsValid() || HasTag(TagToAdd))
    {
        return false;
    }
    TArray<FGameplayTag> Parents;
    UGameplayTagsManager::Get().ExtractParentTags(TagToAdd, Parents);
    bool bRemovedAny = false;
    for (const FGameplayTag& Parent : Parents)
    {
        bRemovedAny |= RemoveTag(Parent, /*bDeferParentTags*/ true);
    }
    if (bRemovedAny)
    {
        // The removals above were deferred, so the parents are rebuilt once for all of them.
        FillParentTags();
    }
    AddTag(TagToAdd);
    return true;
}

void FGameplayTagContainer::AppendTags(const FGameplayTagContainer& Other)
{
    // This container's own parents must be complete before Other's are merged in, because the
    // result is marked current at the end.
    RefreshParentTagsIfStale();
    TArray<FGameplayTag> Scratch;
    const TArray<FGameplayTag>& OtherParents = Other.GetParentTags(Scratch);
    for (const FGameplayTag& Tag : Other.GameplayTags)
    {
        GameplayTags.AddUnique(Tag);
    }
    // The parents of the combined tags are the two parent lists combined, so no tag has to be
    // looked up again here.
    for (const FGameplayTag& Tag : OtherParents)
    {
        ParentTags.AddUnique(Tag);
    }
    MarkParentTagsCurrent();
}

// Adds the tags of OtherA that equal a tag in OtherB or lie below one. OtherB serves only as the
// filter.
void FGameplayTagContainer::AppendMatchingTags(const FGameplayTagContainer& OtherA, const FGameplayTagContainer& OtherB)
{
    for (const FGameplayTag& Tag : OtherA.GameplayTags)
    {
        if (Tag.MatchesAny(OtherB))
        {
            AddTag(Tag);
        }
    }
}

// Removes an explicit tag; one held merely as a parent is not found and gives false. With
// bDeferParentTags set, ParentTags is left as it was, and the caller should call FillParentTags
// after its last removal.
bool FGameplayTagContainer::RemoveTag(const FGameplayTag& TagToRemove, bool bDeferParentTags)
{
    const int32 Index = TagToRemove.IsValid() ? GameplayTags.Find(TagToRemove) : INDEX_NONE;
    if (Index == INDEX_NONE)
    {
        return false;
    }
    GameplayTags.RemoveAt(Index);
    if (!bDeferParentTags)
    {
        FillParentTags();
    }
    return true;
}

void FGameplayTagContainer::RemoveTags(const FGameplayTagContainer& TagsToRemove)
{
    bool bRemovedAny = false;
    for (const FGameplayTag& Tag : TagsToRemove.GameplayTags)
    {
        bRemovedAny |= RemoveTag(Tag, /*bDeferParentTags*/ true);
    }
    if (bRemovedAny)
    {
        FillParentTags();
    }
}

void FGameplayTagContainer::Reset(int32 Slack)
{
    GameplayTags.Reset(Slack);
    ParentTags.Reset(Slack);
    MarkParentTagsCurrent();
}

// Rebuilds from nothing because parents can be shared: after A.B leaves {A.B, A.C}, A must stay
// for the sake of A.C, so a removed tag's parents cannot simply be deleted.
void FGameplayTagContainer::FillParentTags()
{
    ParentTags.Reset();
    for (const FGameplayTag& Tag : GameplayTags)
    {
        AddParentsForTag(Tag);
    }
    MarkParentTagsCurrent();
}

// Combines the count and the tag hashes in list order. ParentTags takes no part, and an empty list
// gives 0.
uint32 FGameplayTagContainer::ExplicitTagsSignature() const
{
    uint32 Signature = static_cast<uint32>(GameplayTags.Num());
    for (const FGameplayTag& Tag : GameplayTags)
    {
        Signature = HashCombineFast(Signature, GetTypeHash(Tag));
    }
    return Signature;
}

void FGameplayTagContainer::RefreshParentTagsIfStale()
{
    if (!AreParentTagsCurrent())
    {
        FillParentTags();
    }
}

// Returns either the ParentTags member or Scratch, so the caller must keep Scratch alive, and the
// container unchanged, while it uses the reference. Scratch lets a const query get correct parents
// without writing to the container.
const TArray<FGameplayTag>& FGameplayTagContainer::GetParentTags(TArray<FGameplayTag>& Scratch) const
{
    if (AreParentTagsCurrent())
    {
        return ParentTags;
    }
    Scratch.Reset();
    for (const FGameplayTag& Tag : GameplayTags)
    {
        // Each call adds to what Scratch already holds, hence the Reset before the loop.
        UGameplayTagsManager::Get().ExtractParentTags(Tag, Scratch);
    }
    return Scratch;
}

void FGameplayTagContainer::AddParentsForTag(const FGameplayTag& Tag)
{
    UGameplayTagsManager::Get().ExtractParentTags(Tag, ParentTags);
}

// Writes struct text with the explicit tags only: {A.B, C} gives
// (GameplayTags=((TagName="A.B"),(TagName="C"))), and an empty container gives (GameplayTags=).
FString FGameplayTagContainer::ToString() const
{
    FString Result("(GameplayTags=");
    if (!GameplayTags.IsEmpty())
    {
        Result += "(";
        for (int32 Index = 0; Index < GameplayTags.Num(); ++Index)
        {
            if (Index > 0)
            {
                Result += ",";
            }
            Result += "(TagName=\"";
            Result += GameplayTags[Index].ToString();
            Result += "\")";
        }
        Result += ")";
    }
    Result += ")";
    return Result;
}

// Lists the explicit tags separated by a comma and a space, as in A.B, C, or "A.B", "C" when
// bQuoted is set. An empty container gives an empty string.
FString FGameplayTagContainer::ToStringSimple(bool bQuoted) const
{
    FString Result;
    for (int32 Index = 0; Index < GameplayTags.Num(); ++Index)
    {
        if (Index > 0)
        {
            Result += ", ";
        }
        if (bQuoted)
        {
            Result += "\"";
        }
        Result += GameplayTags[Index].ToString();
        if (bQuoted)
        {
            Result += "\"";
        }
    }
    return Result;
}
