/*
 * Keeps a number per gameplay tag in two forms: an array of whole-number stacks that replicates,
 * and a map of floats that answers GetValue without a search. The writers change both together.
 * The map is skipped by replication, so on a receiving machine the three replication callbacks
 * bring it in line with the stacks, and they tell the listeners about additions and changes. A tag
 * gets at most one stack, because SetStack reuses the one it finds before it adds another.
 */
#include "Inventory/RZ_GameplayTagValueContainer.h"

#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

// The stacks' tag and count carry the save flag, so a loaded list holds what the map holds.
IMPLEMENT_STRUCT(FRZ_GameplayTagStack)
    .Super<FFastArraySerializerItem>()
    .Property("Tag", &ThisStruct::Tag, CPF_SaveGame)
    .Property("StackCount", &ThisStruct::StackCount, CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_GameplayTagValueContainer)
    .Super<FFastArraySerializer>()
    .Property("Stacks", &ThisStruct::Stacks, CPF_SaveGame)
    .Property("TagToCountMap", &ThisStruct::TagToCountMap, CPF_SaveGame | CPF_RepSkip);

namespace
{
// Cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2.
int32 Truncate(float Value) { return static_cast<int32>(std::trunc(Value)); }
}

void FRZ_GameplayTagValueContainer::SetStack(FGameplayTag Tag, float Value)
{
    if (!Tag.IsValid())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("An invalid tag was passed to SetStack"));
        return;
    }
    // A zero is ignored, so an existing stack and its map value stay as they were.
    if (Value == 0.0f) return;
    for (FRZ_GameplayTagStack& Stack : Stacks)
    {
        if (Stack.Tag == Tag)
        {
            // The stack takes the whole part and the map the full value: 2.7 is kept here as 2 and
            // there as 2.7.
            Stack.StackCount = Truncate(Value);
            TagToCountMap.Add(Tag, Value);
            MarkItemDirty(Stack);
            return;
        }
    }
    FRZ_GameplayTagStack& Added = Stacks.Emplace_GetRef(Tag, Truncate(Value));
    MarkItemDirty(Added);
    TagToCountMap.Add(Tag, Value);
}

void FRZ_GameplayTagValueContainer::AddStack(FGameplayTag Tag, float Amount)
{
    // An invalid tag skips the lookup and goes on to SetStack, which logs it and stops.
    const float* Current = Tag.IsValid() ? TagToCountMap.Find(Tag) : nullptr;
    SetStack(Tag, (Current ? *Current : 0.0f) + Amount);
}

void FRZ_GameplayTagValueContainer::RemoveStack(FGameplayTag Tag, float Amount)
{
    if (!Tag.IsValid())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("An invalid tag was passed to RemoveStack"));
        return;
    }
    if (Amount == 0.0f) return;
    for (int32 Index = 0; Index < Stacks.Num(); ++Index)
    {
        FRZ_GameplayTagStack& Stack = Stacks[Index];
        if (Stack.Tag != Tag) continue;
        // The subtraction starts from the whole count, not from the map. With 2 in the stack and
        // 2.7 in the map, removing 1 leaves 1 in both; removing 2 or more drops the stack.
        if (Amount < static_cast<float>(Stack.StackCount))
        {
            const int32 NewCount = Truncate(static_cast<float>(Stack.StackCount) - Amount);
            Stack.StackCount = NewCount;
            TagToCountMap.Add(Tag, static_cast<float>(NewCount));
            MarkItemDirty(Stack);
        }
        else
        {
            Stacks.RemoveAt(Index);
            TagToCountMap.Remove(Tag);
        }
        // A removed stack is no longer there to be marked itself, so the array as a whole is
        // marked.
        MarkArrayDirty();
        return;
    }
}

void FRZ_GameplayTagValueContainer::SetStacks(const TMap<FGameplayTag, float>& InStacks)
{
    for (const auto& Pair : InStacks)
    {
        if (!Pair.Key.IsValid())
        {
            UE_LOG(LogTarnwick, Warning, TEXT("An invalid tag was passed to SetStacks and will be skipped"));
            continue;
        }
        SetStack(Pair.Key, Pair.Value);
    }
}

float FRZ_GameplayTagValueContainer::GetValue(FGameplayTag Tag) const
{
    const float* Found = TagToCountMap.Find(Tag);
    return Found ? *Found : 0.0f;
}

void FRZ_GameplayTagValueContainer::Notify(const FRZ_GameplayTagStack& Stack)
{
    // The listeners get a plain copy, without the list's replication identity.
    const FRZ_GameplayTagStack Copy(Stack.Tag, Stack.StackCount);
    OnTagStackChanged.Broadcast(Copy);
}

void FRZ_GameplayTagValueContainer::PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize)
{
    for (const int32 Index : RemovedIndices)
    {
        // The tag has to be read now, while the stack about to go is still in the array.
        if (Stacks.IsValidIndex(Index)) TagToCountMap.Remove(Stacks[Index].Tag);
    }
}

void FRZ_GameplayTagValueContainer::PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize)
{
    for (const int32 Index : AddedIndices)
    {
        if (!Stacks.IsValidIndex(Index)) continue;
        // Clients see the whole number here, since that is what the stack carries.
        TagToCountMap.Add(Stacks[Index].Tag, static_cast<float>(Stacks[Index].StackCount));
        Notify(Stacks[Index]);
    }
}

void FRZ_GameplayTagValueContainer::PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize)
{
    for (const int32 Index : ChangedIndices)
    {
        if (!Stacks.IsValidIndex(Index)) continue;
        TagToCountMap.Add(Stacks[Index].Tag, static_cast<float>(Stacks[Index].StackCount));
        Notify(Stacks[Index]);
    }
}
