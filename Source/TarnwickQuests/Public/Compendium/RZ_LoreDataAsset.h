#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "Misc/Optional.h"
#include "RZ_CallbackObjects.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"

class UTexture2D;
class URZ_LoreDataAssetWidget;
class URZ_LoreAdditionalInfoSlotWidget;

// Extra information of a lore entry that unlocks on its own, created inline in its entry. Its tag
// is what the lore component records as unlocked.
class URZ_LoreAdditionalSlotData : public UObject
{
    DECLARE_CLASS(URZ_LoreAdditionalSlotData, UObject)

public:
    URZ_LoreAdditionalSlotData() = default;

    // Subclasses name the widget of the slot; the base names none.
    virtual TSoftClassPtr<URZ_LoreAdditionalInfoSlotWidget> GetVisualizationWidgetType() const { return {}; }

    FGameplayTag GetSlotTag() const { return AdditionalSlotTag; }
    URZ_CallbackObjectTriggerBase* GetTrigger() const { return Trigger; }

    FGameplayTag AdditionalSlotTag;
    TObjectPtr<URZ_CallbackObjectTriggerBase> Trigger;
};

// A slot written in script: its widget comes from a script event.
class URZ_LoreAdditionalSlotDataAngelscriptBase : public URZ_LoreAdditionalSlotData
{
    DECLARE_CLASS(URZ_LoreAdditionalSlotDataAngelscriptBase, URZ_LoreAdditionalSlotData)

public:
    URZ_LoreAdditionalSlotDataAngelscriptBase() = default;

    TSoftClassPtr<URZ_LoreAdditionalInfoSlotWidget> GetVisualizationWidgetType() const override;

    TSoftClassPtr<URZ_LoreAdditionalInfoSlotWidget> K2_GetVisualizationWidgetType_Implementation() { return {}; }
    bool K2_IsDataValid_Implementation(FString& OutError) { return false; }
};

// One lore entry of the compendium. Its primary asset id is {category, name}, both given by the
// subclass; the category must be one the compendium settings list.
class URZ_LoreDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_LoreDataAsset, UPrimaryDataAsset)

public:
    URZ_LoreDataAsset() = default;

    FPrimaryAssetId GetPrimaryAssetId() const override { return FPrimaryAssetId(GetPrimaryAssetType(), GetPrimaryAssetName()); }

    // Subclasses answer these; the base answers none.
    virtual FName GetPrimaryAssetType() const { return NAME_None; }
    virtual FName GetPrimaryAssetName() const { return NAME_None; }
    virtual TSoftClassPtr<URZ_LoreDataAssetWidget> GetVisualizationWidgetType() const { return {}; }
    virtual bool CompareTo(const URZ_LoreDataAsset* Other, FGameplayTag OptionalCompareType) const { return false; }

    URZ_CallbackObjectTriggerBase* GetTrigger() const { return Trigger; }
    TArray<URZ_LoreAdditionalSlotData*> GetAdditionalInfoSlots() const;
    FText GetLoreAssetName() const { return Name; }
    TOptional<FText> GetSwedishLoreAssetName() const { return SwedishName; }
    FGameplayTag GetSubCategory() const { return SubCategory; }
    TSoftObjectPtr<UTexture2D> GetDescriptionImage() const { return DescriptionImage; }
    TSoftObjectPtr<UTexture2D> GetUnlockedAssetImage() const { return UnlockedAssetImage; }

    TObjectPtr<URZ_CallbackObjectTriggerBase> Trigger;
    TArray<TObjectPtr<URZ_LoreAdditionalSlotData>> AdditionalSlots;
    FText Name;
    TOptional<FText> SwedishName;
    FGameplayTag SubCategory;
    TSoftObjectPtr<UTexture2D> DescriptionImage;
    TSoftObjectPtr<UTexture2D> UnlockedAssetImage;
    bool bUnlockedByDefault = false;
};

// A lore entry written in script: the category, the widget and the ordering come from script
// events; the name is the asset's own.
class URZ_LoreDataAssetAngelscriptBase : public URZ_LoreDataAsset
{
    DECLARE_CLASS(URZ_LoreDataAssetAngelscriptBase, URZ_LoreDataAsset)

public:
    URZ_LoreDataAssetAngelscriptBase() = default;

    FName GetPrimaryAssetType() const override;
    FName GetPrimaryAssetName() const override { return GetFName(); }
    TSoftClassPtr<URZ_LoreDataAssetWidget> GetVisualizationWidgetType() const override;
    bool CompareTo(const URZ_LoreDataAsset* Other, FGameplayTag OptionalCompareType) const override;

    FName K2_GetPrimaryAssetType_Implementation() { return NAME_None; }
    TSoftClassPtr<URZ_LoreDataAssetWidget> K2_GetVisualizationWidgetType_Implementation() { return {}; }
    bool K2_CompareTo_Implementation(const URZ_LoreDataAsset* Other, FGameplayTag OptionalCompareType) { return false; }
    bool K2_IsDataValid_Implementation(FString& OutError) { return false; }
};

// The key of a registered slot trigger: the entry, the slot and the slot's tag.
struct FRZ_LoreAdditionalSlotKey
{
    DECLARE_STRUCT(FRZ_LoreAdditionalSlotKey)

    TObjectPtr<URZ_LoreDataAsset> LoreDataAsset;
    TObjectPtr<URZ_LoreAdditionalSlotData> AdditionalInfoSlot;
    FGameplayTag AdditionalInfoSlotTag;

    friend bool operator==(const FRZ_LoreAdditionalSlotKey& A, const FRZ_LoreAdditionalSlotKey& B)
    {
        return A.LoreDataAsset == B.LoreDataAsset && A.AdditionalInfoSlot == B.AdditionalInfoSlot && A.AdditionalInfoSlotTag == B.AdditionalInfoSlotTag;
    }
    friend uint32 GetTypeHash(const FRZ_LoreAdditionalSlotKey& Key)
    {
        uint32 Hash = HashCombine(GetTypeHash(Key.LoreDataAsset.Get()), GetTypeHash(Key.AdditionalInfoSlot.Get()));
        return HashCombine(Hash, GetTypeHash(Key.AdditionalInfoSlotTag));
    }
};

// Unlocks lore from a debug callback whose message equals the expected text (ASCII letters in
// any case).
class URZ_LoreDebugTrigger : public URZ_CallbackObjectTriggerBase
{
    DECLARE_CLASS(URZ_LoreDebugTrigger, URZ_CallbackObjectTriggerBase)

public:
    URZ_LoreDebugTrigger() = default;

    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override;
    const UScriptStruct* GetPayloadType() const override;
    FGameplayTag GetPayloadCategory() const override;

    FString DebugMessageStringToExpect;
};
