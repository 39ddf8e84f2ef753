/*
 * Holds the state of one concrete item: the definition class it was made from and its own numeric
 * stats, both replicated. What is fixed for the type, such as tags and fragments, is read through
 * the definition's default object. CreateForDefinition makes a new item and lets the fragments set
 * it up, while CopyFor clones one with its current stats. Stat changes made through the methods
 * here end in OnStatsChanged, and adding or removing stacks needs an owning actor with authority.
 */
#include "Inventory/RZ_InventoryItemInstance.h"

#include "GameFramework/Actor.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "TarnwickGameLog.h"
#include "Net/UnrealNetwork.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_InventoryItemInstance)
    .Property("ItemDefinition", &ThisClass::ItemDefinition, CPF_SaveGame | CPF_BlueprintReadOnly)
        .Replicated()
    .Property("ItemStats", &ThisClass::ItemStats, CPF_SaveGame)
        .Replicated(COND_None, &ThisClass::OnRep_ItemStats)
    .Function("AddStatTagStack", &ThisClass::AddStatTagStack, FUNC_BlueprintCallable, {"Tag", "StackCount"})
    .Function("RemoveStatTagStack", &ThisClass::RemoveStatTagStack, FUNC_BlueprintCallable, {"Tag", "StackCount"})
    .Function("GetStatTagStackCount", &ThisClass::GetStatTagStackCount, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Tag"})
    .Function("HasStatTag", &ThisClass::HasStatTag, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Tag"})
    .Function("GetStatsMap", &ThisClass::GetStatsMap, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("SetStats", &ThisClass::SetStats, FUNC_BlueprintCallable, {"InStats"})
    .Function("GetItemDefinition", &ThisClass::GetItemDefinition, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetClassDefaults", &ThisClass::GetClassDefaults, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("FindFragmentByClass",
              static_cast<const URZ_InventoryItemFragment* (URZ_InventoryItemInstance::*)(TSubclassOf<URZ_InventoryItemFragment>) const>(
                  &ThisClass::FindFragmentByClass),
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"FragmentClass"})
    .Function("HasAnyItemTag", &ThisClass::HasAnyItemTag, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"InTagContainer"});

void URZ_InventoryItemInstance::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
    // The definition is written only through SetItemDefinition; the stats list marks the instance
    // itself whenever it changes. An instance nobody changed therefore costs a frame nothing.
    FDoRepLifetimeParams Params;
    // A push-based property is considered for sending only after it is marked dirty. A write to
    // ItemDefinition that bypasses SetItemDefinition may therefore never reach clients.
    Params.bIsPushBased = true;
    DOREPLIFETIME_WITH_PARAMS_FAST(URZ_InventoryItemInstance, ItemDefinition, Params);
}

namespace
{
// Shared by all instances in the process and never reset, so only the difference between two
// readings tells something.
uint64 GDefinitionChanges = 0;
}

uint64 URZ_InventoryItemInstance::GetDefinitionChanges()
{
    return GDefinitionChanges;
}

void URZ_InventoryItemInstance::SetItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> InDefinition)
{
    // Has to run before the assignment, because it compares the old class with the new one. The
    // first assignment and setting the same class again are not counted; going from one class to
    // another, or to null, adds one.
    if (ItemDefinition.Get() && ItemDefinition.Get() != InDefinition.Get()) ++GDefinitionChanges;
    ItemDefinition = InDefinition;
    MARK_PROPERTY_DIRTY_FROM_NAME(URZ_InventoryItemInstance, ItemDefinition, this);
}

bool URZ_InventoryItemInstance::HasStatAuthority() const
{
    // The owner is found by walking up the outer chain, so the Outer given to CreateForDefinition
    // or CopyFor decides whether stacks can later be added or removed. With no actor above it, an
    // instance counts as having no authority.
    const AActor* Owner = GetTypedOuter<AActor>();
    return Owner && Owner->HasAuthority();
}

void URZ_InventoryItemInstance::AddStatTagStack(FGameplayTag Tag, float StackCount)
{
    if (!HasStatAuthority())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("AddStatTagStack was called on an item instance without authority."));
        return;
    }
    ItemStats.AddStack(Tag, StackCount);
    // Sent after the list has changed, so listeners that read the stats back see the new value.
    OnStatsChanged.Broadcast();
}

void URZ_InventoryItemInstance::RemoveStatTagStack(FGameplayTag Tag, float StackCount)
{
    if (!HasStatAuthority())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("RemoveStatTagStack was called on an item instance without authority."));
        return;
    }
    ItemStats.RemoveStack(Tag, StackCount);
    OnStatsChanged.Broadcast();
}

float URZ_InventoryItemInstance::GetStatTagStackCount(FGameplayTag Tag) const
{
    // Drops the fraction toward zero: 2.7 reads as 2 and -2.7 as -2. Only the returned value is
    // cut, not the stored one.
    return std::trunc(ItemStats.GetValue(Tag));
}

void URZ_InventoryItemInstance::SetStats(const TMap<FGameplayTag, float>& InStats)
{
    ItemStats.SetStacks(InStats);
    OnStatsChanged.Broadcast();
}

const URZ_InventoryItemDefinition* URZ_InventoryItemInstance::GetClassDefaults() const
{
    return URZ_InventoryItemDefinition::GetDefaults(ItemDefinition.Get());
}

const URZ_InventoryItemFragment* URZ_InventoryItemInstance::FindFragmentByClass(TSubclassOf<URZ_InventoryItemFragment> FragmentClass) const
{
    const URZ_InventoryItemDefinition* Defaults = FragmentClass ? GetClassDefaults() : nullptr;
    return Defaults ? Defaults->FindFragmentByClass(FragmentClass) : nullptr;
}

bool URZ_InventoryItemInstance::HasAnyItemTag(const FGameplayTagContainer& InTagContainer) const
{
    const URZ_InventoryItemDefinition* Defaults = GetClassDefaults();
    return Defaults && Defaults->ItemTags.HasAny(InTagContainer);
}

URZ_InventoryItemInstance* URZ_InventoryItemInstance::CreateForDefinition(UObject* Outer, TSubclassOf<URZ_InventoryItemDefinition> Definition)
{
    URZ_InventoryItemInstance* Instance = NewObject<URZ_InventoryItemInstance>(Outer);
    if (!Instance) return nullptr;
    // The definition must be set before the fragments run: GetClassDefaults reads it to find them,
    // and a fragment may ask the instance for it.
    Instance->SetItemDefinition(Definition);
    // With an unusable definition no fragment runs but the bare instance is still returned, so a
    // non-null result does not prove that the definition is valid.
    if (const URZ_InventoryItemDefinition* Defaults = Instance->GetClassDefaults())
    {
        for (const TObjectPtr<URZ_InventoryItemFragment>& Fragment : Defaults->Fragments)
        {
            if (IsValid(Fragment.Get())) Fragment->OnInstanceCreated(Instance);
        }
    }
    return Instance;
}

URZ_InventoryItemInstance* URZ_InventoryItemInstance::CopyFor(UObject* Outer) const
{
    URZ_InventoryItemInstance* Copy = NewObject<URZ_InventoryItemInstance>(Outer);
    if (!Copy) return nullptr;
    Copy->SetItemDefinition(ItemDefinition);
    // A copy takes over the current stats and does not run the fragments' OnInstanceCreated. An
    // item that started with 10 of a stat and is down to 4 is copied with 4.
    Copy->SetStats(ItemStats.TagToCountMap);
    return Copy;
}
