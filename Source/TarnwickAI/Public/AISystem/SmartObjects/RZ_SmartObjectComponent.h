#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "SmartObjectComponent.h"
#include "SmartObjectTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class IConsoleVariable;
class URZ_ActivityContext;
class URZ_SmartObjectActivityDefinition;
class USmartObjectSlotValidationFilter;

// The smart-object component of the game: besides the engine's registration it keeps one activity
// context per activity of each slot, made on the server when the component registers and replicated
// to clients as registered sub-objects. Scripts find activities by slot and tag, and claim and free
// slots through it. Authority only where it changes state; game thread only.
class URZ_SmartObjectComponent : public USmartObjectComponent
{
    DECLARE_CLASS(URZ_SmartObjectComponent, USmartObjectComponent)

public:
    URZ_SmartObjectComponent();

    void RegisterToSubsystem() override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    // While the debug display is on: each context's debug lines over it, for the first local player
    // when that player's pawn is near enough.
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // The slot's context of that activity; null when none.
    URZ_ActivityContext* GetActivityContext(FSmartObjectSlotHandle SlotHandle, URZ_SmartObjectActivityDefinition* SmartObjectTaskDefinition) const;
    // The live contexts whose activity's tag matches InActivityTag (parents included); in no set order.
    TArray<URZ_ActivityContext*> GetActivityContextsByTag(FGameplayTag InActivityTag) const;
    TArray<URZ_ActivityContext*> GetAllActivityContexts() const;
    // The activities of every slot in slot order (one shared by two slots is listed twice).
    TArray<URZ_SmartObjectActivityDefinition*> GetActivityDefinitions() const;
    // The activities of the slot of the handle's index.
    TArray<URZ_SmartObjectActivityDefinition*> GetActivityDefinitionsBySlotHandle(FSmartObjectSlotHandle SlotHandle) const;
    TArray<URZ_SmartObjectActivityDefinition*> GetActivityDefinitionsByTag(FGameplayTag InActivityTag) const;
    // The slot's activities whose tag matches one of InTagContainer; true when there are any.
    bool GetActivityDefinitionsByTagAndSlotHandle(TArray<URZ_SmartObjectActivityDefinition*>& OutArray, FSmartObjectSlotHandle SlotHandle,
                                                  FGameplayTagContainer InTagContainer) const;
    // The registered object's slot handles; false, OutHandles untouched, without a subsystem.
    bool GetSmartObjectSlotHandles(TArray<FSmartObjectSlotHandle>& OutHandles) const;
    // The number of slots that have contexts.
    int32 GetTotalSlots() const { return SlotContexts.Num(); }
    FSmartObjectClaimHandle MarkSlotAsClaimed(FSmartObjectSlotHandle Slot, AActor* UserActor);
    bool MarkSlotAsFree(FSmartObjectClaimHandle ClaimHandle);
    // Sets a definition on a component that has none (registering it on the server when it could not
    // register before).
    void RegisterSmartObjectDefinitionToSubsystem(USmartObjectDefinition* InDefinition);
    // Rebuilds the per-slot lookup from ActivityContexts.
    void OnRep_ActivityContexts();

    // Script events.
    bool GetIsOwnerActive();
    virtual bool GetIsOwnerActive_Implementation() { return false; }
    void ActivityContextClaimed(URZ_ActivityContext* InActivityContext);
    void ActivityContextClaimed_Implementation(URZ_ActivityContext*) {}
    void ActivityContextUnclaimed(URZ_ActivityContext* InActivityContext);
    void ActivityContextUnclaimed_Implementation(URZ_ActivityContext*) {}

    bool IsRegisteredToSubsystem() const { return bRegisteredToSubsystem; }
    bool IsShowingDebug() const { return bShowDebug; }

    TSubclassOf<USmartObjectSlotValidationFilter> ValidationFilter;
    FSmartObjectUserCapsuleParams UserCapsuleParams;
    TArray<TObjectPtr<URZ_ActivityContext>> ActivityContexts;

private:
    void CreateActivityContexts();
    URZ_ActivityContext* CreateActivityContext(URZ_SmartObjectActivityDefinition& Definition, FSmartObjectSlotHandle SlotHandle);
    void OnShowDebugChanged(IConsoleVariable* Variable);
    void DrawDebugData();

    TMap<FSmartObjectSlotHandle, TArray<TWeakObjectPtr<URZ_ActivityContext>>> SlotContexts;
    FDelegateHandle ShowDebugHandle;
    bool bShowDebug = false;
    bool bRegisteredToSubsystem = false;
};
