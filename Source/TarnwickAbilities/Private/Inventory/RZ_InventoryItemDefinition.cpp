/*
 * Describes item types as data: a definition's class default object holds texts, tags and a list
 * of fragments, each adding one aspect such as stacking, stats or appearance. Readers go from a
 * class through GetDefaults to that object and then look up a fragment by class. When an item
 * instance is created, its fragments are told through OnInstanceCreated; the base version hands
 * this to script, while the stats fragment writes the starting stats into the instance.
 */
#include "Inventory/RZ_InventoryItemDefinition.h"

#include "Inventory/RZ_InventoryItemInstance.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_InventoryItemDefinition)
    .Abstract()
    .Property("bIsEnabled", &ThisClass::bIsEnabled, CPF_Edit)
    .Property("DisplayName", &ThisClass::DisplayName, CPF_Edit)
    .Property("Description", &ThisClass::Description, CPF_Edit)
    .Property("GameplayDescription", &ThisClass::GameplayDescription, CPF_Edit)
    .Property("HowToAcquireDescription", &ThisClass::HowToAcquireDescription, CPF_Edit)
    .Property("ItemTags", &ThisClass::ItemTags, CPF_Edit)
    .Property("Fragments", &ThisClass::Fragments, CPF_Edit | CPF_BlueprintReadOnly | CPF_InstancedReference)
    .Event("K2_GetPrimaryAssetId", &ThisClass::K2_GetPrimaryAssetId_Implementation, FUNC_Const, {});

IMPLEMENT_CLASS(URZ_InventoryItemFragment)
    .Abstract()
    .Event("ReceiveInstanceCreated", &ThisClass::ReceiveInstanceCreated_Implementation, FUNC_None, {"Instance"});

IMPLEMENT_CLASS(URZ_ItemFragment_InventoryData)
    .Property("MaxStackSize", &ThisClass::MaxStackSize, CPF_Edit | CPF_BlueprintReadOnly)
    .Property("ItemSize", &ThisClass::ItemSize, CPF_Edit | CPF_BlueprintReadOnly)
    .Property("ItemWeight", &ThisClass::ItemWeight, CPF_Edit | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_InventoryFragment_Stats)
    .Property("ItemStats", &ThisClass::ItemStats, CPF_Edit | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_InventoryFragment_WidgetAppearance)
    .Property("Icon", &ThisClass::Icon, CPF_Edit | CPF_BlueprintReadOnly)
    .Property("AllowRotateToFitDiagonally", &ThisClass::AllowRotateToFitDiagonally, CPF_Edit | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_InventoryFragment_WorldSettings)
    .Property("Mesh", &ThisClass::Mesh, CPF_Edit | CPF_BlueprintReadOnly)
    .Property("OverrideMaterial", &ThisClass::OverrideMaterial, CPF_Edit | CPF_BlueprintReadOnly)
    .Property("AnimLayerClass", &ThisClass::AnimLayerClass, CPF_Edit | CPF_BlueprintReadOnly)
    .Property("AdditionalPickupAbilities", &ThisClass::AdditionalPickupAbilities, CPF_Edit | CPF_BlueprintReadOnly);

bool URZ_InventoryItemDefinition::IsValidDefinition(const UClass* Definition)
{
    // IsChildOf also accepts URZ_InventoryItemDefinition itself. A class marked as garbage is
    // refused, so GetDefaults hands out no default object from it.
    return Definition && Definition->IsChildOf(URZ_InventoryItemDefinition::StaticClass()) && !Definition->IsGarbage();
}

const URZ_InventoryItemDefinition* URZ_InventoryItemDefinition::GetDefaults(const UClass* Definition)
{
    return IsValidDefinition(Definition) ? Definition->GetDefaultObject<URZ_InventoryItemDefinition>() : nullptr;
}

// The result can be written to although the method is const. Reached through GetDefaults, the
// fragment belongs to the shared default object, so a write would show in every instance of that
// item type.
URZ_InventoryItemFragment* URZ_InventoryItemDefinition::FindFragmentByClassMutable(TSubclassOf<URZ_InventoryItemFragment> FragmentClass) const
{
    const UClass* Wanted = FragmentClass.Get();
    if (!Wanted || Wanted->IsGarbage()) return nullptr;
    for (const TObjectPtr<URZ_InventoryItemFragment>& Fragment : Fragments)
    {
        // The first match in list order wins. IsA accepts subclasses too, so asking for a base
        // class returns whichever derived fragment is listed first; null entries are skipped.
        if (IsValid(Fragment.Get()) && Fragment->IsA(Wanted)) return Fragment.Get();
    }
    return nullptr;
}

const URZ_InventoryItemFragment* URZ_InventoryItemDefinition::FindFragmentByClass(TSubclassOf<URZ_InventoryItemFragment> FragmentClass) const
{
    return FindFragmentByClassMutable(FragmentClass);
}

FPrimaryAssetId URZ_InventoryItemDefinition::GetPrimaryAssetId() const
{
    // Script gets the first say on the id. Event dispatch takes a non-const object, hence the
    // cast.
    const FPrimaryAssetId FromScript = ProcessEventWithArgs<FPrimaryAssetId>(const_cast<URZ_InventoryItemDefinition*>(this), TEXT("K2_GetPrimaryAssetId"));
    // An id that is not valid falls back to the fixed type name plus this object's own name.
    if (FromScript.IsValid()) return FromScript;
    return FPrimaryAssetId(FPrimaryAssetType(TEXT("InventoryItemDefinition")), GetFName());
}

void URZ_InventoryItemFragment::OnInstanceCreated(URZ_InventoryItemInstance* Instance) const
{
    ProcessEventWithArgs(const_cast<URZ_InventoryItemFragment*>(this), TEXT("ReceiveInstanceCreated"), Instance);
}

void URZ_InventoryFragment_Stats::OnInstanceCreated(URZ_InventoryItemInstance* Instance) const
{
    if (!Instance) return;
    // Each call passes the instance's authority check: without an authoritative actor in its outer
    // chain, the stats are not added and only warnings are logged.
    for (const auto& Pair : ItemStats) Instance->AddStatTagStack(Pair.Key, Pair.Value);
}

float URZ_InventoryFragment_Stats::GetItemStatByTag(FGameplayTag Tag) const
{
    const float* Found = ItemStats.Find(Tag);
    return Found ? *Found : 0.0f;
}

bool URZ_InventoryFragment_Stats::HasItemStatCountWithTag(FGameplayTag Tag, float Count) const
{
    const float* Found = ItemStats.Find(Tag);
    // A missing tag fails even for a Count of 0, although GetItemStatByTag reads it as 0. A stored
    // 5 passes for 5 and fails for 6.
    return Found && *Found >= Count;
}
