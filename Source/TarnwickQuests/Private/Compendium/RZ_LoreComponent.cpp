/*
 * Tracks which lore entries and additional slots are unlocked, in a component looked up on the
 * game state. BeginPlay loads the configured asset types; as each type arrives, the authority
 * registers callbacks for the triggers of locked entries and unlocks the default ones. A fired
 * trigger is traced back to its entry or slot, which is added to the replicated state, announced
 * by multicast and then unregistered. Clients load the same assets but change the unlock state
 * through replication alone, and each machine keeps its own record of newly unlocked entries. The
 * query methods combine the loaded assets with that state, so an asset that is not loaded yet does
 * not appear in them.
 */
#include "Compendium/RZ_LoreComponent.h"

#include "Compendium/RZ_LoreSaveObject.h"
#include "Compendium/RZ_LoreSettings.h"
#include "Compendium/RZ_LoreWidgets.h"
#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// Each Replicated call applies to the Property just before it. The two MC_ events are bound to
// their _Implementation bodies under the names that ProcessEventWithArgs looks up, so a renamed
// event must be changed in both places. FirstTimeUnlockedLoreAssets is not replicated, because
// OnRep_UnlockedLoreAssets builds it on each machine.
IMPLEMENT_CLASS(URZ_LoreComponent)
    .Property("OnLoreEntryUnlocked", &ThisClass::OnLoreEntryUnlocked, CPF_BlueprintAssignable)
    .Property("OnLoreEntryChildSlotUnlocked", &ThisClass::OnLoreEntryChildSlotUnlocked, CPF_BlueprintAssignable)
    .Property("OnUnlockedLoreEntriesChanged", &ThisClass::OnUnlockedLoreEntriesChanged, CPF_BlueprintAssignable)
    .Property("OnUnlockedAdditionalSlotsChanged", &ThisClass::OnUnlockedAdditionalSlotsChanged, CPF_BlueprintAssignable)
    .Property("OnFirstTimeUnlockedEntriesChanged", &ThisClass::OnFirstTimeUnlockedEntriesChanged, CPF_BlueprintAssignable)
    .Property("bInitialized", &ThisClass::bInitialized, CPF_Transient)
    .Property("bRegisterCallbacksPostLoad", &ThisClass::bRegisterCallbacksPostLoad, CPF_Transient)
    .Property("UnlockedLoreAssets", &ThisClass::UnlockedLoreAssets)
        .Replicated(COND_None, &ThisClass::OnRep_UnlockedLoreAssets, TEXT("OnRep_UnlockedLoreAssets"))
    .Property("UnlockedAdditionalSlots", &ThisClass::UnlockedAdditionalSlots)
        .Replicated(COND_None, &ThisClass::OnRep_UnlockedAdditionalSlots, TEXT("OnRep_UnlockedAdditionalSlots"))
    .Property("FirstTimeUnlockedLoreAssets", &ThisClass::FirstTimeUnlockedLoreAssets, CPF_Transient)
    .Property("LorePrimaryAssetTypes", &ThisClass::LorePrimaryAssetTypes, CPF_Transient)
    .Property("LoadedLorePrimaryAssets", &ThisClass::LoadedLorePrimaryAssets, CPF_Transient)
    .Property("SaveObject", &ThisClass::SaveObject, CPF_SaveGame)
    .Function("GetLoreComponent", &ThisClass::GetLoreComponent, FUNC_Static | FUNC_BlueprintCallable, {"Context"})
    .Function("GetAllLoreEntries", &ThisClass::GetAllLoreEntries, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Type"})
    .Function("GetUnlockedLoreEntries", &ThisClass::GetUnlockedLoreEntries, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Type"})
    .Function("GetLockedLoreEntries", &ThisClass::GetLockedLoreEntries, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Type"})
    .Function("GetAllUnlockedLoreDataAssets", &ThisClass::GetAllUnlockedLoreDataAssets, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetAllUnlockedLoreEntries", &ThisClass::GetAllUnlockedLoreEntries, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetAllUnlockedAdditionalSlots", &ThisClass::GetAllUnlockedAdditionalSlots, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetFirstTimeUnlockedCount", &ThisClass::GetFirstTimeUnlockedCount, FUNC_BlueprintCallable | FUNC_Const)
    .Function("HasCategoryAnyLoreAssets", &ThisClass::HasCategoryAnyLoreAssets, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"CategoryType"})
    .Function("HasCategoryAnyUnlockedLoreAssets", &ThisClass::HasCategoryAnyUnlockedLoreAssets, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"CategoryType"})
    .Function("HasCategoryAnyFirstTimeDiscoveries", &ThisClass::HasCategoryAnyFirstTimeDiscoveries, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"CategoryType"})
    .Function("HasSubCategoryAnyLoreAssets", &ThisClass::HasSubCategoryAnyLoreAssets, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"CategoryType", "SubCategoryTag"})
    .Function("HasSubCategoryAnyUnlockedLoreAssets", &ThisClass::HasSubCategoryAnyUnlockedLoreAssets, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"CategoryType", "SubCategoryTag"})
    .Function("HasSubCategoryAnyFirstTimeDiscoveries", &ThisClass::HasSubCategoryAnyFirstTimeDiscoveries, FUNC_BlueprintCallable | FUNC_Const,
              {"CategoryType", "SubCategoryTag"})
    .Function("IsLoreEntryUnlocked", &ThisClass::IsLoreEntryUnlocked, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"LoreAsset"})
    .Function("IsAdditionalSlotUnlocked", &ThisClass::IsAdditionalSlotUnlocked, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"AdditionalSlot"})
    .Function("IsAdditionalSlotUnlockedByTag", &ThisClass::IsAdditionalSlotUnlockedByTag, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"AdditionalSlot"})
    .Function("WasLoreEntryFirstTimeUnlocked", &ThisClass::WasLoreEntryFirstTimeUnlocked, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"LoreEntryId"})
    .Function("RemoveFirstTimeUnlockedState", &ThisClass::RemoveFirstTimeUnlockedState, FUNC_BlueprintCallable, {"LoreEntryId"})
    .Function("GetLoreDataAssetWidget", &ThisClass::GetLoreDataAssetWidget, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"LoreAsset"})
    .Function("GetAdditionalInfoAssetWidget", &ThisClass::GetAdditionalInfoAssetWidget, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"AdditionalSlot"})
    .Function("PrimaryAssetTypeLoaded", &ThisClass::PrimaryAssetTypeLoaded, FUNC_None, {"AssetType"})
    .Event("MC_OnLoreAssetUnlocked", &ThisClass::MC_OnLoreAssetUnlocked_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable, {"LoreAsset"})
    .Event("MC_OnAdditionalSlotUnlocked", &ThisClass::MC_OnAdditionalSlotUnlocked_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable,
           {"LoreAsset"});

URZ_LoreComponent::URZ_LoreComponent()
{
    // Without this neither the two replicated properties nor the multicasts would reach clients.
    SetIsReplicatedByDefault(true);
}

// Returns null when the context has no world, the game state is not valid or it has no such
// component. Just the missing world is logged, so callers have to check the result, notably on a
// client whose game state has not arrived yet.
URZ_LoreComponent* URZ_LoreComponent::GetLoreComponent(UObject* Context)
{
    UWorld* World = Context ? Context->GetWorld() : nullptr;
    if (!World)
    {
        UE_LOG(LogTemp, Warning, TEXT("URZ_LoreComponent::GetLoreComponent: the context has no world"));
        return nullptr;
    }
    AGameStateBase* GameState = World->GetGameState();
    return IsValid(GameState) ? GameState->FindComponentByClass<URZ_LoreComponent>() : nullptr;
}

// Goes by the owner's network role, so it is also true in a standalone game.
bool URZ_LoreComponent::HasAuthority() const
{
    return GetOwnerRole() == ROLE_Authority;
}

// Sets up the unlock state once on the authority and then starts loading on every machine. Clients
// skip the setup, so a list they have already received is not wiped.
void URZ_LoreComponent::BeginPlay()
{
    Super::BeginPlay();
    if (HasAuthority() && !bInitialized)
    {
        UnlockedLoreAssets.Empty();
        SaveObject = NewObject<URZ_LoreComponentSaveObject>(this);
        bInitialized = true;
        // Set on the authority alone, which is why clients load the assets but register no
        // triggers.
        bRegisterCallbacksPostLoad = true;
    }
    // Comes last because a load can finish during the call, and PrimaryAssetTypeLoaded reads the
    // flag set above and adds to the list emptied above.
    LoadPrimaryAssetTypes();
}

void URZ_LoreComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (HasAuthority())
    {
        if (SaveObject) SaveObject->MarkAsGarbage();
        SaveObject = nullptr;
        // Lets a later BeginPlay run the setup again.
        bInitialized = false;
    }
    // Triggers are unregistered before the load handles are dropped, because this needs the
    // trigger objects that belong to the loaded assets. On a client both maps are empty and
    // nothing happens.
    UnregisterAllLoreTriggers();
    for (const TSharedPtr<FStreamableHandle>& Handle : LoadHandles)
    {
        // Cancelling stops the callback of a load that is still running.
        if (Handle) Handle->CancelHandle();
    }
    LoadHandles.Empty();
    Super::EndPlay(EndPlayReason);
}

// Starts one asynchronous load for each configured type. Without an asset manager nothing is
// loaded and the queries find no entries.
void URZ_LoreComponent::LoadPrimaryAssetTypes()
{
    LorePrimaryAssetTypes = URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes;
    UAssetManager* Assets = UAssetManager::GetIfInitialized();
    if (!Assets) return;
    for (const FPrimaryAssetType& Type : LorePrimaryAssetTypes)
    {
        // The load may outlive this component, so the callback holds a weak pointer and does
        // nothing once the component has gone.
        TWeakObjectPtr<URZ_LoreComponent> WeakThis(this);
        TSharedPtr<FStreamableHandle> Handle = Assets->LoadPrimaryAssetsWithType(Type, {}, FStreamableDelegate::CreateLambda([WeakThis, Type] {
            if (URZ_LoreComponent* Self = WeakThis.Get()) Self->PrimaryAssetTypeLoaded(Type);
        }));
        if (Handle) LoadHandles.Add(Handle);
    }
}

// Handles one finished type in three passes: make its assets known, register triggers, then unlock
// the defaults. Ids whose object is not loaded or is not a lore asset are skipped.
void URZ_LoreComponent::PrimaryAssetTypeLoaded(FPrimaryAssetType AssetType)
{
    UAssetManager* Assets = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> Ids;
    if (!Assets || !Assets->GetPrimaryAssetIdList(AssetType, Ids)) return;
    TArray<URZ_LoreDataAsset*> NewAssets;
    for (const FPrimaryAssetId& Id : Ids)
    {
        if (URZ_LoreDataAsset* Asset = Assets->GetPrimaryAssetObject<URZ_LoreDataAsset>(Id)) NewAssets.Add(Asset);
    }
    // The assets are added before the unlocks below because those broadcast at once, and a
    // listener that queries the component must already find the new entries.
    for (URZ_LoreDataAsset* Asset : NewAssets) LoadedLorePrimaryAssets.Add(Asset);
    if (bRegisterCallbacksPostLoad)
    {
        for (URZ_LoreDataAsset* Asset : NewAssets)
        {
            // Entries unlocked by default need no trigger, as the next loop unlocks them.
            if (!Asset->bUnlockedByDefault) RegisterLoreTriggers(Asset);
        }
    }
    for (URZ_LoreDataAsset* Asset : NewAssets)
    {
        const FPrimaryAssetId Id = Asset->GetPrimaryAssetId();
        // An entry that is already unlocked is skipped together with its slots. For a new default
        // entry with two valid slots, the entry is unlocked first and then each slot. On clients
        // the unlock methods return at their authority check, so this loop changes nothing there.
        if (!Asset->bUnlockedByDefault || UnlockedLoreAssets.Contains(Id)) continue;
        UnlockLoreEntry(Id);
        for (const URZ_LoreAdditionalSlotData* Slot : Asset->AdditionalSlots)
        {
            if (IsValid(Slot)) UnlockAdditionalSlot(Id, Slot->AdditionalSlotTag);
        }
    }
}

// Returns an invalid handle when the subsystem does not accept the trigger; callers test for that
// before storing it. The payload is ignored, since the trigger itself is enough to find what to
// unlock.
FDelegateHandle URZ_LoreComponent::RegisterTrigger(URZ_CallbackObjectTriggerBase* Trigger)
{
    TWeakObjectPtr<URZ_LoreComponent> WeakThis(this);
    TWeakObjectPtr<URZ_CallbackObjectTriggerBase> WeakTrigger(Trigger);
    const TOptional<FDelegateHandle> Handle = URZ_CallbackSubsystem::RegisterTrigger(
        Trigger, GetWorld(), FRZ_OnCallbackTriggered::CreateLambda([WeakThis, WeakTrigger](const FInstancedStruct&) {
            if (URZ_LoreComponent* Self = WeakThis.Get()) Self->OnLoreTriggerFired(WeakTrigger.Get());
        }));
    return Handle.IsSet() ? Handle.GetValue() : FDelegateHandle();
}

// The subsystem needs the payload category as well as the handle, so Trigger must be a valid
// object here; each caller checks this first.
void URZ_LoreComponent::UnregisterTrigger(URZ_CallbackObjectTriggerBase* Trigger, FDelegateHandle Handle) const
{
    URZ_CallbackSubsystem::UnregisterNativeCallback(GetWorld(), Trigger->GetPayloadCategory(), Handle);
}

// Registers what is still locked. The entry and its slots are tested separately, so an unlocked
// entry can still have triggers waiting for its locked slots.
void URZ_LoreComponent::RegisterLoreTriggers(URZ_LoreDataAsset* LoreAsset)
{
    if (!IsValid(LoreAsset) || !IsValid(LoreAsset->Trigger)) return;
    if (!UnlockedLoreAssets.Contains(LoreAsset->GetPrimaryAssetId()))
    {
        const FDelegateHandle Handle = RegisterTrigger(LoreAsset->Trigger);
        if (Handle.IsValid()) LoreEntryTriggerHandles.Add(LoreAsset, Handle);
    }
    for (URZ_LoreAdditionalSlotData* Slot : LoreAsset->AdditionalSlots)
    {
        if (!IsValid(Slot) || !IsValid(Slot->Trigger)) continue;
        if (IsAdditionalSlotUnlockedByTag(Slot->AdditionalSlotTag)) continue;
        const FDelegateHandle Handle = RegisterTrigger(Slot->Trigger);
        if (!Handle.IsValid()) continue;
        // UnlockAdditionalSlot builds the same key from owner, slot and tag to find this handle
        // again, so the two must stay in step.
        AdditionalSlotTriggerHandles.Add({Slot->GetTypedOuter<URZ_LoreDataAsset>(), Slot, Slot->AdditionalSlotTag}, Handle);
    }
}

// Works out from the trigger's outer chain what it unlocks. A trigger that has been destroyed
// arrives as null and is ignored.
void URZ_LoreComponent::OnLoreTriggerFired(URZ_CallbackObjectTriggerBase* Trigger)
{
    URZ_LoreDataAsset* Asset = Trigger ? Trigger->GetTypedOuter<URZ_LoreDataAsset>() : nullptr;
    if (!Asset) return;
    // A slot's trigger has the slot among its outers and an entry's own trigger does not, which
    // separates the two cases.
    if (!Trigger->GetTypedOuter<URZ_LoreAdditionalSlotData>())
    {
        if (Asset->Trigger == Trigger) UnlockLoreEntry(Asset->GetPrimaryAssetId());
        return;
    }
    for (const URZ_LoreAdditionalSlotData* Slot : Asset->AdditionalSlots)
    {
        // Compared by object and not by tag, so exactly the slot that owns this trigger is
        // unlocked.
        if (!IsValid(Slot) || Slot->Trigger != Trigger) continue;
        UnlockAdditionalSlot(Asset->GetPrimaryAssetId(), Slot->AdditionalSlotTag);
        return;
    }
}

// Looks up an asset that is already in memory and starts no load, so an id whose asset is not
// loaded gives null.
URZ_LoreDataAsset* URZ_LoreComponent::FindLoreAsset(const FPrimaryAssetId& Id) const
{
    UAssetManager* Assets = UAssetManager::GetIfInitialized();
    URZ_LoreDataAsset* Asset = Assets ? Assets->GetPrimaryAssetObject<URZ_LoreDataAsset>(Id) : nullptr;
    return IsValid(Asset) ? Asset : nullptr;
}

// Does nothing on clients, for an asset that is not loaded or for an entry already unlocked, so
// repeated calls do not announce an entry twice.
void URZ_LoreComponent::UnlockLoreEntry(const FPrimaryAssetId& Id)
{
    if (!HasAuthority()) return;
    URZ_LoreDataAsset* Asset = FindLoreAsset(Id);
    if (!Asset || UnlockedLoreAssets.Contains(Id)) return;
    // The copy has to be taken before the id is added, because the notify finds new entries by
    // comparing the two lists.
    const TArray<FPrimaryAssetId> Previous = UnlockedLoreAssets;
    UnlockedLoreAssets.Add(Id);
    // Replication does not call the notify on the machine that made the change, so the authority
    // calls it directly to update its own record and listeners.
    OnRep_UnlockedLoreAssets(Previous);
    MC_OnLoreAssetUnlocked(Asset);
    if (Asset->bUnlockedByDefault) return;
    FDelegateHandle Handle;
    // Taking the handle out of the map as it is read means it is unregistered once, and
    // UnregisterAllLoreTriggers will not meet it again.
    if (!LoreEntryTriggerHandles.RemoveAndCopyValue(Asset, Handle)) return;
    if (IsValid(Asset->Trigger)) UnregisterTrigger(Asset->Trigger, Handle);
}

// Adds the tag on the authority, announces it, and then unlocks the entry that holds the slot if
// that is still locked.
void URZ_LoreComponent::UnlockAdditionalSlot(const FPrimaryAssetId& Id, FGameplayTag SlotTag)
{
    if (!HasAuthority()) return;
    URZ_LoreDataAsset* Asset = FindLoreAsset(Id);
    // The match is exact: holding A.B.C does not make A.B count as unlocked.
    if (!Asset || (SlotTag.IsValid() && UnlockedAdditionalSlots.HasTagExact(SlotTag))) return;
    UnlockedAdditionalSlots.AddTag(SlotTag);
    // As with entries, the authority tells its own listeners directly; clients are told by
    // OnRep_UnlockedAdditionalSlots.
    OnUnlockedAdditionalSlotsChanged.Broadcast();
    MC_OnAdditionalSlotUnlocked(Asset);
    const TObjectPtr<URZ_LoreAdditionalSlotData>* Found = Asset->AdditionalSlots.FindByPredicate(
        [&SlotTag](const URZ_LoreAdditionalSlotData* Slot) { return IsValid(Slot) && Slot->AdditionalSlotTag == SlotTag; });
    if (!Found) return;
    URZ_LoreAdditionalSlotData* Slot = *Found;
    // A slot cannot stay unlocked under a locked entry, so finding the slot first brings the entry
    // with it. That call also removes the entry's own trigger.
    if (!UnlockedLoreAssets.Contains(Id)) UnlockLoreEntry(Id);
    if (Asset->bUnlockedByDefault) return;
    FDelegateHandle Handle;
    // Nothing is stored for a slot whose trigger was never registered, and then there is nothing
    // left to undo.
    if (!AdditionalSlotTriggerHandles.RemoveAndCopyValue({Slot->GetTypedOuter<URZ_LoreDataAsset>(), Slot, Slot->AdditionalSlotTag}, Handle)) return;
    if (IsValid(Slot->Trigger)) UnregisterTrigger(Slot->Trigger, Handle);
}

// Takes the registered callbacks out of the subsystem, passing over assets and slots that are no
// longer valid, and then forgets the handles.
void URZ_LoreComponent::UnregisterAllLoreTriggers()
{
    for (const auto& [Asset, Handle] : LoreEntryTriggerHandles)
    {
        if (Asset.IsValid() && IsValid(Asset->Trigger)) UnregisterTrigger(Asset->Trigger, Handle);
    }
    for (const auto& [Key, Handle] : AdditionalSlotTriggerHandles)
    {
        if (IsValid(Key.AdditionalInfoSlot) && IsValid(Key.AdditionalInfoSlot->Trigger)) UnregisterTrigger(Key.AdditionalInfoSlot->Trigger, Handle);
    }
    EmptyRegisteredCallbacks();
}

// Drops the handles without unregistering them, so it belongs after the loops above; afterwards
// the callbacks can no longer be removed by handle.
void URZ_LoreComponent::EmptyRegisteredCallbacks()
{
    LoreEntryTriggerHandles.Empty();
    AdditionalSlotTriggerHandles.Empty();
}

// Goes through the event by name so that its multicast flags apply. Calling the _Implementation
// directly would notify this machine alone.
void URZ_LoreComponent::MC_OnLoreAssetUnlocked(URZ_LoreDataAsset* LoreAsset)
{
    ProcessEventWithArgs(this, TEXT("MC_OnLoreAssetUnlocked"), LoreAsset);
}

// Carries the entry and not the slot, so a listener that needs to know which slot changed has to
// query the component.
void URZ_LoreComponent::MC_OnAdditionalSlotUnlocked(URZ_LoreDataAsset* LoreAsset)
{
    ProcessEventWithArgs(this, TEXT("MC_OnAdditionalSlotUnlocked"), LoreAsset);
}

// The second argument tells listeners whether the entry was unlocked by default; a null asset
// gives false.
void URZ_LoreComponent::MC_OnLoreAssetUnlocked_Implementation(URZ_LoreDataAsset* LoreAsset)
{
    OnLoreEntryUnlocked.Broadcast(LoreAsset, LoreAsset && LoreAsset->bUnlockedByDefault);
}

// The flag describes the entry that holds the slot, as slots are not marked as defaults themselves
// in this call.
void URZ_LoreComponent::MC_OnAdditionalSlotUnlocked_Implementation(URZ_LoreDataAsset* LoreAsset)
{
    OnLoreEntryChildSlotUnlocked.Broadcast(LoreAsset, LoreAsset && LoreAsset->bUnlockedByDefault);
}

// Runs on clients through replication and on the authority from UnlockLoreEntry. With a previous
// list of A and a current list of A and B, just B is recorded as new; with an empty previous list
// both are.
void URZ_LoreComponent::OnRep_UnlockedLoreAssets(const TArray<FPrimaryAssetId>& PreviousUnlockedLoreAssetIds)
{
    for (const FPrimaryAssetId& Id : UnlockedLoreAssets)
    {
        if (!PreviousUnlockedLoreAssetIds.Contains(Id)) FirstTimeUnlockedLoreAssets.Add(Id);
    }
    // Both broadcasts follow the loop, so listeners see the completed record. They are sent even
    // if no id was new.
    OnFirstTimeUnlockedEntriesChanged.Broadcast();
    OnUnlockedLoreEntriesChanged.Broadcast();
}

void URZ_LoreComponent::OnRep_UnlockedAdditionalSlots()
{
    OnUnlockedAdditionalSlotsChanged.Broadcast();
}

// Clears the mark on this machine alone, since the record is not replicated. The broadcast is sent
// even if the id was not marked.
void URZ_LoreComponent::RemoveFirstTimeUnlockedState(FPrimaryAssetId LoreEntryId)
{
    FirstTimeUnlockedLoreAssets.Remove(LoreEntryId);
    OnFirstTimeUnlockedEntriesChanged.Broadcast();
}

// The other queries by type start from this list. It leaves out invalid assets, which is why their
// predicates use Lore without checking it.
TArray<URZ_LoreDataAsset*> URZ_LoreComponent::GetAllLoreEntries(FPrimaryAssetType Type) const
{
    TArray<URZ_LoreDataAsset*> Entries;
    for (URZ_LoreDataAsset* Lore : LoadedLorePrimaryAssets)
    {
        if (IsValid(Lore) && Lore->GetPrimaryAssetId().PrimaryAssetType == Type) Entries.Add(Lore);
    }
    return Entries;
}

// Together with GetLockedLoreEntries this splits the loaded entries of a type into two lists with
// no overlap.
TArray<URZ_LoreDataAsset*> URZ_LoreComponent::GetUnlockedLoreEntries(FPrimaryAssetType Type) const
{
    return GetAllLoreEntries(Type).FilterByPredicate([this](const URZ_LoreDataAsset* Lore) { return UnlockedLoreAssets.Contains(Lore->GetPrimaryAssetId()); });
}

TArray<URZ_LoreDataAsset*> URZ_LoreComponent::GetLockedLoreEntries(FPrimaryAssetType Type) const
{
    return GetAllLoreEntries(Type).FilterByPredicate([this](const URZ_LoreDataAsset* Lore) { return !UnlockedLoreAssets.Contains(Lore->GetPrimaryAssetId()); });
}

// Walks the loaded assets and not the id list, so an unlocked id whose asset is not loaded here is
// left out.
TArray<URZ_LoreDataAsset*> URZ_LoreComponent::GetAllUnlockedLoreDataAssets() const
{
    TArray<URZ_LoreDataAsset*> Entries;
    for (URZ_LoreDataAsset* Lore : LoadedLorePrimaryAssets)
    {
        if (IsValid(Lore) && UnlockedLoreAssets.Contains(Lore->GetPrimaryAssetId())) Entries.Add(Lore);
    }
    return Entries;
}

// Uses this machine's own record, so the answer can differ between players.
bool URZ_LoreComponent::HasCategoryAnyFirstTimeDiscoveries(FPrimaryAssetType CategoryType) const
{
    return GetAllLoreEntries(CategoryType).ContainsByPredicate(
        [this](const URZ_LoreDataAsset* Lore) { return FirstTimeUnlockedLoreAssets.Contains(Lore->GetPrimaryAssetId()); });
}

bool URZ_LoreComponent::HasSubCategoryAnyLoreAssets(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const
{
    // An empty tag would equal the SubCategory of entries that have none, so it is refused before
    // comparing. The comparison is exact, so an entry filed under a child tag does not count.
    if (!SubCategoryTag.IsValid()) return false;
    return GetAllLoreEntries(CategoryType).ContainsByPredicate([&](const URZ_LoreDataAsset* Lore) { return Lore->SubCategory == SubCategoryTag; });
}

bool URZ_LoreComponent::HasSubCategoryAnyUnlockedLoreAssets(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const
{
    if (!SubCategoryTag.IsValid()) return false;
    return GetUnlockedLoreEntries(CategoryType).ContainsByPredicate([&](const URZ_LoreDataAsset* Lore) { return Lore->SubCategory == SubCategoryTag; });
}

// Both conditions must hold for the same entry; a new entry in another subcategory does not count.
bool URZ_LoreComponent::HasSubCategoryAnyFirstTimeDiscoveries(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const
{
    if (!SubCategoryTag.IsValid()) return false;
    return GetAllLoreEntries(CategoryType).ContainsByPredicate([&](const URZ_LoreDataAsset* Lore) {
        return Lore->SubCategory == SubCategoryTag && FirstTimeUnlockedLoreAssets.Contains(Lore->GetPrimaryAssetId());
    });
}

// A null asset counts as locked.
bool URZ_LoreComponent::IsLoreEntryUnlocked(const URZ_LoreDataAsset* LoreAsset) const
{
    return IsValid(LoreAsset) && UnlockedLoreAssets.Contains(LoreAsset->GetPrimaryAssetId());
}

bool URZ_LoreComponent::IsAdditionalSlotUnlocked(const URZ_LoreAdditionalSlotData* AdditionalSlot) const
{
    return IsValid(AdditionalSlot) && IsAdditionalSlotUnlockedByTag(AdditionalSlot->AdditionalSlotTag);
}

// An empty tag is never unlocked, and an unlocked child tag does not unlock its parent.
bool URZ_LoreComponent::IsAdditionalSlotUnlockedByTag(FGameplayTag AdditionalSlot) const
{
    return AdditionalSlot.IsValid() && UnlockedAdditionalSlots.HasTagExact(AdditionalSlot);
}

// Makes a new widget on each call and fills it before returning it. The result is null when the
// asset is invalid, names no widget type or its class cannot be loaded.
URZ_LoreDataAssetWidget* URZ_LoreComponent::GetLoreDataAssetWidget(URZ_LoreDataAsset* LoreAsset) const
{
    if (!IsValid(LoreAsset)) return nullptr;
    const TSoftClassPtr<URZ_LoreDataAssetWidget> Type = LoreAsset->GetVisualizationWidgetType();
    if (Type.IsNull()) return nullptr;
    // Blocks until the class is loaded if it is not in memory yet.
    UClass* Class = Type.IsValid() ? Type.Get() : Type.LoadSynchronous();
    if (!Class) return nullptr;
    URZ_LoreDataAssetWidget* Widget = NewObject<URZ_LoreDataAssetWidget>(GetWorld(), Class);
    if (Widget) Widget->ApplyDataAsset(LoreAsset);
    return Widget;
}

// Follows the same steps as GetLoreDataAssetWidget for a slot.
URZ_LoreAdditionalInfoSlotWidget* URZ_LoreComponent::GetAdditionalInfoAssetWidget(URZ_LoreAdditionalSlotData* AdditionalSlot) const
{
    if (!IsValid(AdditionalSlot)) return nullptr;
    const TSoftClassPtr<URZ_LoreAdditionalInfoSlotWidget> Type = AdditionalSlot->GetVisualizationWidgetType();
    if (Type.IsNull()) return nullptr;
    UClass* Class = Type.IsValid() ? Type.Get() : Type.LoadSynchronous();
    if (!Class) return nullptr;
    URZ_LoreAdditionalInfoSlotWidget* Widget = NewObject<URZ_LoreAdditionalInfoSlotWidget>(GetWorld(), Class);
    // The unlocked state is read once here, so a widget made while the slot is locked is not
    // updated by this method when the slot unlocks later.
    if (Widget) Widget->ApplyInfo(AdditionalSlot, IsAdditionalSlotUnlocked(AdditionalSlot));
    return Widget;
}
