#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayTagContainer.h"
#include "Net/Serialization/FastArraySerializer.h"

// One tag and its whole-number value, an item of a replicated list.
struct FRZ_GameplayTagStack : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZ_GameplayTagStack)

    FRZ_GameplayTagStack() = default;
    FRZ_GameplayTagStack(FGameplayTag InTag, int32 InStackCount) : Tag(InTag), StackCount(InStackCount) {}

    FGameplayTag Tag;
    int32 StackCount = 0;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnTagStackChanged, const FRZ_GameplayTagStack&);

// Gameplay tags mapped to values. The list (Stacks) replicates item by item and holds each value
// truncated toward zero; the lookup map holds the value as it was set (fractions included) on the
// machine that set it, and the received whole numbers elsewhere.
struct FRZ_GameplayTagValueContainer : public FFastArraySerializer
{
    DECLARE_STRUCT(FRZ_GameplayTagValueContainer)

    TArray<FRZ_GameplayTagStack> Stacks;
    TMap<FGameplayTag, float> TagToCountMap;
    // Raised on receiving machines for every added or changed stack.
    FRZ_OnTagStackChanged OnTagStackChanged;

    // Sets the tag's value; 0 changes nothing (it does not remove the tag).
    void SetStack(FGameplayTag Tag, float Value);
    // Adds to the tag's value (absent tags count 0).
    void AddStack(FGameplayTag Tag, float Amount);
    // Lowers the tag's value; the tag goes when the amount reaches its count.
    void RemoveStack(FGameplayTag Tag, float Amount);
    // SetStack for every pair; tags the map lacks keep their values.
    void SetStacks(const TMap<FGameplayTag, float>& InStacks);

    // The lookup value, 0 when absent.
    float GetValue(FGameplayTag Tag) const;
    bool Contains(FGameplayTag Tag) const { return TagToCountMap.Contains(Tag); }

    // Replication callbacks: keep the map in step with the received items.
    void PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize);
    void PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize);
    void PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize);

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FRZ_GameplayTagStack, FRZ_GameplayTagValueContainer>(Stacks, Parms, *this);
    }

private:
    void Notify(const FRZ_GameplayTagStack& Stack);
};
