/*
 * Registers the lore asset, slot and debug trigger types with reflection and hands some of their
 * native calls to script. The two AngelscriptBase classes get a widget class, asset type or
 * comparison result by calling a K2_ event by name, so a script subclass can supply the answer.
 * The debug trigger works apart from them: its payload type and category describe the callback it
 * listens for, and ProcessTrigger then compares the message in that payload with the expected
 * text.
 */
#include "Compendium/RZ_LoreDataAsset.h"

#include "Compendium/RZ_LoreWidgets.h"
#include "Engine/Texture2D.h"
#include "RZCallbackTags.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// Trigger is an instanced reference, so its object is edited inside the slot that holds it.
// GetTrigger carries FUNC_Const alone and so is not offered to Blueprints, unlike GetSlotTag.
IMPLEMENT_CLASS(URZ_LoreAdditionalSlotData)
    .Abstract()
    .Property("AdditionalSlotTag", &ThisClass::AdditionalSlotTag, CPF_Edit | CPF_BlueprintVisible)
    .Property("Trigger", &ThisClass::Trigger, CPF_Edit | CPF_InstancedReference)
    .Function("GetSlotTag", &ThisClass::GetSlotTag, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetTrigger", &ThisClass::GetTrigger, FUNC_Const);

// The event name must stay equal to the string that GetVisualizationWidgetType passes to
// ProcessEventWithArgs; the compiler does not check that the two agree.
IMPLEMENT_CLASS(URZ_LoreAdditionalSlotDataAngelscriptBase)
    .Abstract()
    .Event("K2_GetVisualizationWidgetType", &ThisClass::K2_GetVisualizationWidgetType_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintPure | FUNC_Const, {})
    .Event("K2_IsDataValid", &ThisClass::K2_IsDataValid_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"OutError"});

IMPLEMENT_CLASS(URZ_LoreDataAsset)
    .Abstract()
    .Property("Trigger", &ThisClass::Trigger, CPF_Edit | CPF_InstancedReference)
    .Property("AdditionalSlots", &ThisClass::AdditionalSlots, CPF_Edit | CPF_InstancedReference)
    .Property("Name", &ThisClass::Name, CPF_Edit | CPF_BlueprintVisible)
    .Property("SwedishName", &ThisClass::SwedishName, CPF_Edit | CPF_BlueprintVisible)
    .Property("SubCategory", &ThisClass::SubCategory, CPF_Edit | CPF_BlueprintVisible)
    .Property("DescriptionImage", &ThisClass::DescriptionImage, CPF_Edit | CPF_BlueprintVisible)
    .Property("UnlockedAssetImage", &ThisClass::UnlockedAssetImage, CPF_Edit | CPF_BlueprintVisible)
    .Property("bUnlockedByDefault", &ThisClass::bUnlockedByDefault, CPF_Edit | CPF_BlueprintVisible)
    .Function("GetTrigger", &ThisClass::GetTrigger, FUNC_Const)
    .Function("GetAdditionalInfoSlots", &ThisClass::GetAdditionalInfoSlots, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetLoreAssetName", &ThisClass::GetLoreAssetName, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetSwedishLoreAssetName", &ThisClass::GetSwedishLoreAssetName, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetSubCategory", &ThisClass::GetSubCategory, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetDescriptionImage", &ThisClass::GetDescriptionImage, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetUnlockedAssetImage", &ThisClass::GetUnlockedAssetImage, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetPrimaryAssetId", &ThisClass::GetPrimaryAssetId, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

// The argument names of K2_CompareTo stand in the order in which CompareTo passes its values:
// Other first, then OptionalCompareType.
IMPLEMENT_CLASS(URZ_LoreDataAssetAngelscriptBase)
    .Abstract()
    .Event("K2_GetPrimaryAssetType", &ThisClass::K2_GetPrimaryAssetType_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintPure | FUNC_Const, {})
    .Event("K2_GetVisualizationWidgetType", &ThisClass::K2_GetVisualizationWidgetType_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintPure | FUNC_Const, {})
    .Event("K2_CompareTo", &ThisClass::K2_CompareTo_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintPure | FUNC_Const, {"Other", "OptionalCompareType"})
    .Event("K2_IsDataValid", &ThisClass::K2_IsDataValid_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"OutError"});

// Serves as the key of AdditionalSlotTriggerHandles in the lore component, where the asset, the
// slot and the slot's tag together identify one trigger registration.
IMPLEMENT_STRUCT(FRZ_LoreAdditionalSlotKey)
    .Property("LoreDataAsset", &ThisStruct::LoreDataAsset)
    .Property("AdditionalInfoSlot", &ThisStruct::AdditionalInfoSlot)
    .Property("AdditionalInfoSlotTag", &ThisStruct::AdditionalInfoSlotTag);

IMPLEMENT_CLASS(URZ_LoreDebugTrigger).Property("DebugMessageStringToExpect", &ThisClass::DebugMessageStringToExpect, CPF_Edit);

TSoftClassPtr<URZ_LoreAdditionalInfoSlotWidget> URZ_LoreAdditionalSlotDataAngelscriptBase::GetVisualizationWidgetType() const
{
    // The reflected call takes a mutable object, while this getter is const; the cast bridges the
    // two, and the event itself is registered as FUNC_Const.
    auto* Self = const_cast<URZ_LoreAdditionalSlotDataAngelscriptBase*>(this);
    return ProcessEventWithArgs<TSoftClassPtr<URZ_LoreAdditionalInfoSlotWidget>>(Self, TEXT("K2_GetVisualizationWidgetType"));
}

// Builds a new array of plain pointers in the order of AdditionalSlots. Changing the result leaves
// the asset's own list alone, but the slots are the same objects. Null elements are not filtered
// out, so callers must check each pointer.
TArray<URZ_LoreAdditionalSlotData*> URZ_LoreDataAsset::GetAdditionalInfoSlots() const
{
    TArray<URZ_LoreAdditionalSlotData*> Slots;
    for (URZ_LoreAdditionalSlotData* Slot : AdditionalSlots) Slots.Add(Slot);
    return Slots;
}

FName URZ_LoreDataAssetAngelscriptBase::GetPrimaryAssetType() const
{
    return ProcessEventWithArgs<FName>(const_cast<URZ_LoreDataAssetAngelscriptBase*>(this), TEXT("K2_GetPrimaryAssetType"));
}

TSoftClassPtr<URZ_LoreDataAssetWidget> URZ_LoreDataAssetAngelscriptBase::GetVisualizationWidgetType() const
{
    auto* Self = const_cast<URZ_LoreDataAssetAngelscriptBase*>(this);
    return ProcessEventWithArgs<TSoftClassPtr<URZ_LoreDataAssetWidget>>(Self, TEXT("K2_GetVisualizationWidgetType"));
}

// The ordering is decided by the K2_CompareTo event; Other and the tag are passed on unchecked, so
// a script that overrides it must cope with a null Other and an empty tag.
bool URZ_LoreDataAssetAngelscriptBase::CompareTo(const URZ_LoreDataAsset* Other, FGameplayTag OptionalCompareType) const
{
    return ProcessEventWithArgs<bool>(const_cast<URZ_LoreDataAssetAngelscriptBase*>(this), TEXT("K2_CompareTo"), Other, OptionalCompareType);
}

namespace
{
// Equal texts, ASCII letters compared without case; every other character must match exactly
// (compared byte by byte: the bytes of a character above 127 are never ASCII letters).
bool EqualsIgnoringAsciiCase(const FString& A, const FString& B)
{
    // Must come before the loop, which indexes both texts up to the length of A. Two empty texts
    // pass this test and skip the loop, so they count as equal.
    if (A.NumBytes() != B.NumBytes()) return false;
    for (int32 Index = 0; Index < A.NumBytes(); ++Index)
    {
        TCHAR Left = A[Index];
        TCHAR Right = B[Index];
        // For 'Q' this gives 81 - 65 + 97 = 113, which is 'q'; '[' is 91, just past 'Z' at 90, and
        // stays unchanged.
        if (Left >= 'A' && Left <= 'Z') Left = static_cast<TCHAR>(Left - 'A' + 'a');
        if (Right >= 'A' && Right <= 'Z') Right = static_cast<TCHAR>(Right - 'A' + 'a');
        if (Left != Right) return false;
    }
    return true;
}
}

bool URZ_LoreDebugTrigger::ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const
{
    // GetPtr yields null when the payload holds another struct type, so a foreign payload is
    // answered with false instead of being misread.
    const FRZ_CallbackSubsystemDebugPayloadType* Debug = Payload.GetPtr<FRZ_CallbackSubsystemDebugPayloadType>();
    return Debug && EqualsIgnoringAsciiCase(Debug->Message, DebugMessageStringToExpect);
}

// Must name the same struct that ProcessTrigger reads from the payload; with any other type here
// the two would no longer agree and the message would not be found.
const UScriptStruct* URZ_LoreDebugTrigger::GetPayloadType() const
{
    return StaticStruct<FRZ_CallbackSubsystemDebugPayloadType>();
}

FGameplayTag URZ_LoreDebugTrigger::GetPayloadCategory() const
{
    return RZCallbackTags::RZ_Callback_DebugCallback;
}
