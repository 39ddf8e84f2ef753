/*
 * Counts how often each gameplay tag is held and tells listeners when a count changes. One table
 * holds the tags that were added themselves, the other also credits their parents, so a query for
 * a parent tag sees its children. An update changes both tables first, collecting the changes in
 * Pending, and broadcasts them afterwards.
 */
#include "GameplayTagCountContainer.h"

int32 FGameplayTagCountContainer::FindCount(const TArray<FCount>& Counts, const FGameplayTag& Tag) const
{
    for (int32 Index = 0; Index < Counts.Num(); ++Index)
    {
        if (Counts[Index].Tag == Tag) return Index;
    }
    return INDEX_NONE;
}

// Keeps the rule that an absent entry means count 0: a decrease on an absent tag does nothing, and
// an entry that reaches 0 is removed. The removal reorders the array, so indices must not be kept
// across calls.
void FGameplayTagCountContainer::Change(TArray<FCount>& Counts, const FGameplayTag& Tag, int32 Delta, bool bRecord)
{
    int32 Index = FindCount(Counts, Tag);
    if (Index == INDEX_NONE)
    {
        if (Delta <= 0) return;
        Index = Counts.Add(FCount{Tag, 0});
    }
    const int32 Old = Counts[Index].Count;
    const int32 New = FMath::Max(0, Old + Delta);
    if (New == Old) return;
    Counts[Index].Count = New;
    if (New == 0) Counts.RemoveAtSwap(Index);
    if (bRecord) Pending.Add(FPending{Tag, Old, New});
}

void FGameplayTagCountContainer::UpdateTagCount(const FGameplayTag& Tag, int32 Delta)
{
    if (!Tag.IsValid() || Delta == 0) return;
    const int32 OldExplicit = GetExplicitTagCount(Tag);
    Change(ExplicitCounts, Tag, Delta, false);
    const int32 NewExplicit = GetExplicitTagCount(Tag);
    if (OldExplicit == 0 && NewExplicit > 0) ExplicitTags.AddTag(Tag);
    if (OldExplicit > 0 && NewExplicit == 0) ExplicitTags.RemoveTag(Tag);
    // The parents must change by what really happened to the tag, not by the requested Delta.
    // Removing 5 from a tag held twice gives 0 - 2 = -2, so its parents lose 2 and keep what other
    // children gave them.
    const int32 Applied = NewExplicit - OldExplicit;
    if (Applied == 0) return;
    for (FGameplayTag Current = Tag; Current.IsValid(); Current = Current.RequestDirectParent())
    {
        Change(TagCounts, Current, Applied, true);
    }
    // Fires after the whole parent chain is updated, so a listener that queries a parent sees the
    // new count.
    FirePending();
}

// Each tag is updated and broadcast on its own, so a listener called for the first tag does not
// yet see the later ones counted.
void FGameplayTagCountContainer::UpdateTagCount(const FGameplayTagContainer& Container, int32 Delta)
{
    for (const FGameplayTag& Tag : Container) UpdateTagCount(Tag, Delta);
}

int32 FGameplayTagCountContainer::GetTagCount(const FGameplayTag& Tag) const
{
    const int32 Index = FindCount(TagCounts, Tag);
    return Index == INDEX_NONE ? 0 : TagCounts[Index].Count;
}

int32 FGameplayTagCountContainer::GetExplicitTagCount(const FGameplayTag& Tag) const
{
    const int32 Index = FindCount(ExplicitCounts, Tag);
    return Index == INDEX_NONE ? 0 : ExplicitCounts[Index].Count;
}

// An empty container gives true here and false in HasAnyMatchingGameplayTags.
bool FGameplayTagCountContainer::HasAllMatchingGameplayTags(const FGameplayTagContainer& Container) const
{
    for (const FGameplayTag& Tag : Container)
    {
        if (!HasMatchingGameplayTag(Tag)) return false;
    }
    return true;
}

bool FGameplayTagCountContainer::HasAnyMatchingGameplayTags(const FGameplayTagContainer& Container) const
{
    for (const FGameplayTag& Tag : Container)
    {
        if (HasMatchingGameplayTag(Tag)) return true;
    }
    return false;
}

// Creates the entry for a tag on first use, so there is one per tag, which lets FirePending stop
// at its first match.
FOnGameplayEffectTagCountChanged& FGameplayTagCountContainer::RegisterGameplayTagEvent(const FGameplayTag& Tag, EGameplayTagEventType::Type EventType)
{
    FEvents* Found = nullptr;
    for (FEvents& Entry : Events)
    {
        if (Entry.Tag == Tag) Found = &Entry;
    }
    if (!Found)
    {
        FEvents& Added = Events.AddDefaulted_GetRef();
        Added.Tag = Tag;
        Found = &Added;
    }
    return EventType == EGameplayTagEventType::AnyCountChange ? Found->OnAnyChange : Found->OnNewOrRemove;
}

// The event type must be the one used to register, as the handle is looked up in that delegate
// alone.
bool FGameplayTagCountContainer::UnregisterGameplayTagEvent(FDelegateHandle Handle, const FGameplayTag& Tag, EGameplayTagEventType::Type EventType)
{
    for (FEvents& Entry : Events)
    {
        if (Entry.Tag == Tag)
        {
            return (EventType == EGameplayTagEventType::AnyCountChange ? Entry.OnAnyChange : Entry.OnNewOrRemove).Remove(Handle);
        }
    }
    return false;
}

void FGameplayTagCountContainer::FirePending()
{
    if (Pending.IsEmpty()) return;
    // Events may change counts again: what they cause is fired by their own update.
    Firing.Reset();
    Swap(Firing, Pending);
    // A listener that changes tags re-enters this method and resets Firing, so the loop has to run
    // over its own copy.
    TArray<FPending> Local = Firing;
    Firing.Reset();
    for (const FPending& Change : Local)
    {
        // True for 0 to 1 or 1 to 0, false for 1 to 2.
        const bool bNewOrRemoved = (Change.OldCount == 0) != (Change.NewCount == 0);
        // Look the entry up each time: a listener may register more events.
        for (int32 Index = 0; Index < Events.Num(); ++Index)
        {
            if (Events[Index].Tag != Change.Tag) continue;
            if (bNewOrRemoved) Events[Index].OnNewOrRemove.Broadcast(Change.Tag, Change.NewCount);
            Events[Index].OnAnyChange.Broadcast(Change.Tag, Change.NewCount);
            break;
        }
        if (bNewOrRemoved) OnAnyTagChangeDelegate.Broadcast(Change.Tag, Change.NewCount);
    }
}

// Clears the counts without telling any listener; Events is untouched, so registrations stay.
void FGameplayTagCountContainer::Reset()
{
    TagCounts.Reset();
    ExplicitCounts.Reset();
    ExplicitTags.Reset();
    Pending.Reset();
}
