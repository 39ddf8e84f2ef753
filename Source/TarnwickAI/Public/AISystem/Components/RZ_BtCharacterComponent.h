#pragma once

#include "BehaviorTree/RZ_BtComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

class AAIController;
class AController;
class APawn;
class ARZ_CharacterBase;
class UAbilitySystemComponent;
class UBrainComponent;
class URZ_StateTreeComponent;
class UTarnwickSignificanceComponent;
class UWorld;

// The behaviour-tree brain of a creature character. It owns the character's brain selection: it
// settles at pre-initialization whether the behaviour tree or the state tree runs, switches between
// them without ever running both (both stop first, the new one starts in a later frame once both are
// idle), takes the AI controller's brain slot while the behaviour tree is selected, and turns the
// character's situation into the runner's stop reasons ("BrainSelection", "ControllerBrainConflict",
// "BrainStopTag", "Death", "SaveLoad", "Restoration"). Its tick rate follows the character's
// significance: 20 Hz high, 10 Hz medium, 2 Hz low. Held by one of its own reasons with nothing left
// to do, it switches its tick off until a reason changes.
class URZ_BtCharacterComponent : public URZ_BtComponent, public IRZ_ActorComponentInterface
{
    DECLARE_CLASS(URZ_BtCharacterComponent, URZ_BtComponent)

public:
    URZ_BtCharacterComponent() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void OnComponentDestroyed(bool bDestroyingHierarchy) override;
    void Advance(double DeltaTime) override;
    bool IsContextReady_Implementation() const override;
    void PreInitialize() override;
    void PostInitialize() override {}

    // Requests a switch to Kind (with Factory as the tree's definition factory when it is one). False,
    // changing nothing, without authority or a character, when the runner refuses the factories, or
    // for the state tree without a state-tree brain.
    bool SelectBrain(ERZ_BrainKind Kind, TSubclassOf<UObject> Factory);
    ERZ_BrainKind GetSelectedBrain() const { return SelectedBrain; }
    bool IsSelectionPending() const { return bSelectionPending; }
    void SetRestoring(bool bInRestoring);
    bool IsRestoring() const { return bRestoring; }
    // Raised before the behaviour tree becomes the selected brain; scripts implement it.
    void ValidateContextFactory();
    void ValidateContextFactory_Implementation() {}

    void DeathChanged(ARZ_CharacterBase* InCharacter, bool bDead);
    void ControllerChanged(APawn* Pawn, AController* OldController, AController* NewController);
    void HighSignificance();
    void MediumSignificance();
    void LowSignificance();
    void OnActiveLoadCountChanged(UWorld* World, int32 Count);

    AAIController* GetClaimedController() const { return ClaimedController.Get(); }

    ERZ_InitialBrain InitialBrain = ERZ_InitialBrain::CharacterDefault;

protected:
    // Its own fields, and what its readiness and authority checks read of the character: the object's
    // start through its outer, its roles and play-state flags, its controller and ability-system fields.
    void NoteDueLines(FBtBrainLines& Lines) const override;

private:
    // Sets one of this brain's own stop reasons and wakes its tick.
    void HoldStop(FName Reason, int32 Count);
    // Held by one of its own reasons, with no switch pending and no work left.
    bool IsHeldIdle() const;
    void ClaimControllerBrain();
    void ReleaseControllerBrain();
    void OnBrainStopTagChanged(const FGameplayTag Tag, int32 Count);
    void Teardown();
    uint64 CurrentFrame() const;
    void SetTickRateFromLevel(uint8 Level);

    // The fields a frame reads lead, through ReadyReads; the others follow (see URZ_BtComponent). The
    // character is kept as found, so a frame's readiness reads the character but not its object-array slot.
    TKeptWeakObjectPtr<ARZ_CharacterBase> Character;
    // This brain's place among the brains told of the save-load count (INDEX_NONE: not told, before
    // begin play and after its end); the brains share one binding of the count's delegate.
    friend class FRZ_BrainLoadCountListeners;
    int32 LoadCountSlot = INDEX_NONE;
    // The active save-load count of this component's world, as last told.
    int32 WorldLoadCount = 0;
    ERZ_BrainKind SelectedBrain = ERZ_BrainKind::LegacyStateTree;
    bool bSelectionPending = false;
    bool bRestoring = false;
    // The last ready answer about the character's controller and ability system, kept with what it was
    // read from: the controller and ability-system pointers the character held, the object array's
    // count of destroyed objects (unmoved, the pointers still name the same objects, so the controller
    // is still an AI controller) and the ability systems' actor-info serial (unmoved, the avatar is
    // still the character). It holds while all of them match; the pointers are compared, never followed.
    struct FReadyReads
    {
        const AController* Controller = nullptr;
        const UAbilitySystemComponent* Abilities = nullptr;
        uint64 FreedObjects = 0;
        uint64 ActorInfoSerial = 0;
        bool bKept = false;
    };
    mutable FReadyReads ReadyReads;
    TWeakObjectPtr<UAbilitySystemComponent> AbilitySystem;
    TWeakObjectPtr<URZ_StateTreeComponent> StateTreeBrain;
    TWeakObjectPtr<UTarnwickSignificanceComponent> Significance;
    TWeakObjectPtr<AAIController> ClaimedController;
    TWeakObjectPtr<UBrainComponent> PreviousBrain;
    FDelegateHandle BrainStopTagHandle;
    uint64 SelectionFrame = 0;
};
