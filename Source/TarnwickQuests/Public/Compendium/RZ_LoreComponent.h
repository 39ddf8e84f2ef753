#pragma once

#include "Compendium/RZ_LoreDataAsset.h"
#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "Templates/SharedPointer.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

struct FStreamableHandle;
class URZ_LoreComponentSaveObject;
class URZ_LoreDataAssetWidget;
class URZ_LoreAdditionalInfoSlotWidget;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnLoreEntryUnlocked, URZ_LoreDataAsset*, LoreDataAsset, bool, UnlockedByDefault);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnLoreStateChanged);

// The lore compendium of the session, on the game state of every machine. The server loads the
// lore entries of the compendium's categories, registers their triggers with the callback
// subsystem and unlocks entries and additional slots when those fire (and the entries unlocked by
// default as soon as they load). The unlocked lists replicate; each machine keeps its own list of
// first-time unlocks for the user interface.
class URZ_LoreComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_LoreComponent, UActorComponent)

public:
    URZ_LoreComponent();

    // The lore component of the game state of the context's world; null when any step is missing.
    static URZ_LoreComponent* GetLoreComponent(UObject* Context);

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Queries over the loaded entries, in load order.
    TArray<URZ_LoreDataAsset*> GetAllLoreEntries(FPrimaryAssetType Type) const;
    TArray<URZ_LoreDataAsset*> GetUnlockedLoreEntries(FPrimaryAssetType Type) const;
    TArray<URZ_LoreDataAsset*> GetLockedLoreEntries(FPrimaryAssetType Type) const;
    TArray<URZ_LoreDataAsset*> GetAllUnlockedLoreDataAssets() const;
    const TArray<FPrimaryAssetId>& GetAllUnlockedLoreEntries() const { return UnlockedLoreAssets; }
    const FGameplayTagContainer& GetAllUnlockedAdditionalSlots() const { return UnlockedAdditionalSlots; }
    int32 GetFirstTimeUnlockedCount() const { return FirstTimeUnlockedLoreAssets.Num(); }
    bool HasCategoryAnyLoreAssets(FPrimaryAssetType CategoryType) const { return !GetAllLoreEntries(CategoryType).IsEmpty(); }
    bool HasCategoryAnyUnlockedLoreAssets(FPrimaryAssetType CategoryType) const { return !GetUnlockedLoreEntries(CategoryType).IsEmpty(); }
    bool HasCategoryAnyFirstTimeDiscoveries(FPrimaryAssetType CategoryType) const;
    // The sub-category queries match the tag exactly (a parent or child tag does not count); false
    // for the empty tag.
    bool HasSubCategoryAnyLoreAssets(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const;
    bool HasSubCategoryAnyUnlockedLoreAssets(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const;
    bool HasSubCategoryAnyFirstTimeDiscoveries(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const;
    bool IsLoreEntryUnlocked(const URZ_LoreDataAsset* LoreAsset) const;
    bool IsAdditionalSlotUnlocked(const URZ_LoreAdditionalSlotData* AdditionalSlot) const;
    bool IsAdditionalSlotUnlockedByTag(FGameplayTag AdditionalSlot) const;
    bool WasLoreEntryFirstTimeUnlocked(FPrimaryAssetId LoreEntryId) const { return FirstTimeUnlockedLoreAssets.Contains(LoreEntryId); }
    // Forgets every first-time mark of the id on this machine and says the list changed.
    void RemoveFirstTimeUnlockedState(FPrimaryAssetId LoreEntryId);

    // A widget of the entry's (or slot's) widget class, owned by the component's world and given
    // its entry (or slot); null without a usable class.
    URZ_LoreDataAssetWidget* GetLoreDataAssetWidget(URZ_LoreDataAsset* LoreAsset) const;
    URZ_LoreAdditionalInfoSlotWidget* GetAdditionalInfoAssetWidget(URZ_LoreAdditionalSlotData* AdditionalSlot) const;

    // Server only: unlocks an entry, or a slot (and its entry) of the asset with the id.
    void UnlockLoreEntry(const FPrimaryAssetId& Id);
    void UnlockAdditionalSlot(const FPrimaryAssetId& Id, FGameplayTag SlotTag);

    void MC_OnLoreAssetUnlocked(URZ_LoreDataAsset* LoreAsset);
    void MC_OnAdditionalSlotUnlocked(URZ_LoreDataAsset* LoreAsset);
    void MC_OnLoreAssetUnlocked_Implementation(URZ_LoreDataAsset* LoreAsset);
    void MC_OnAdditionalSlotUnlocked_Implementation(URZ_LoreDataAsset* LoreAsset);

    // Records the ids that are new against Previous as first-time unlocks, then says both lists changed.
    void OnRep_UnlockedLoreAssets(const TArray<FPrimaryAssetId>& PreviousUnlockedLoreAssetIds);
    void OnRep_UnlockedAdditionalSlots();

    void LoadPrimaryAssetTypes();
    void PrimaryAssetTypeLoaded(FPrimaryAssetType AssetType);
    void RegisterLoreTriggers(URZ_LoreDataAsset* LoreAsset);
    void OnLoreTriggerFired(URZ_CallbackObjectTriggerBase* Trigger);
    void UnregisterAllLoreTriggers();
    // Before a travel to the transition map: the registrations are dropped without being undone
    // (the world they were made in goes away).
    void EmptyRegisteredCallbacks();

    FRZ_OnLoreEntryUnlocked OnLoreEntryUnlocked;
    FRZ_OnLoreEntryUnlocked OnLoreEntryChildSlotUnlocked;
    FRZ_OnLoreStateChanged OnUnlockedLoreEntriesChanged;
    FRZ_OnLoreStateChanged OnUnlockedAdditionalSlotsChanged;
    FRZ_OnLoreStateChanged OnFirstTimeUnlockedEntriesChanged;

    bool bInitialized = false;
    bool bRegisterCallbacksPostLoad = false;
    TArray<FPrimaryAssetId> UnlockedLoreAssets;
    FGameplayTagContainer UnlockedAdditionalSlots;
    TArray<FPrimaryAssetId> FirstTimeUnlockedLoreAssets;
    TArray<FPrimaryAssetType> LorePrimaryAssetTypes;
    TArray<TObjectPtr<URZ_LoreDataAsset>> LoadedLorePrimaryAssets;
    TObjectPtr<URZ_LoreComponentSaveObject> SaveObject;
    TArray<TSharedPtr<FStreamableHandle>> LoadHandles;
    TMap<TWeakObjectPtr<URZ_LoreDataAsset>, FDelegateHandle> LoreEntryTriggerHandles;
    TMap<FRZ_LoreAdditionalSlotKey, FDelegateHandle> AdditionalSlotTriggerHandles;

private:
    bool HasAuthority() const;
    // The loaded, live lore asset with the id; null otherwise.
    URZ_LoreDataAsset* FindLoreAsset(const FPrimaryAssetId& Id) const;
    FDelegateHandle RegisterTrigger(URZ_CallbackObjectTriggerBase* Trigger);
    void UnregisterTrigger(URZ_CallbackObjectTriggerBase* Trigger, FDelegateHandle Handle) const;
};
