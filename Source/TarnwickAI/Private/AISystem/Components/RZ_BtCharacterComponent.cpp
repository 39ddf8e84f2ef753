/*
 * Runs a character's behavior tree brain and decides whether it or the state tree controls the
 * character. Conditions that must pause the tree (death, a stop tag, loading, restoring, a
 * controller conflict, an unselected brain) each hold a named stop count set through HoldStop.
 * PreInitialize picks the first brain; BeginPlay binds the events that feed those counts, claims
 * the controller's brain slot and starts the logic. SelectBrain only requests a switch, which
 * Advance completes once both brains are quiet. A brain that is held with no work left turns its
 * tick off until HoldStop wakes it.
 */
#include "AISystem/Components/RZ_BtCharacterComponent.h"

#include "AIController.h"
#include "AbilitySystemComponent.h"
#include "AISystem/Components/RZ_StateTreeComponent.h"
#include "AISystem/RZ_BrainSelection.h"
#include "AISystem/TarnwickAITags.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Components/TarnwickSignificanceComponent.h"
#include "Engine/World.h"
#include "GameplayEffectTypes.h"
#include "RZ_SaveLoadObject.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_BtCharacterComponent)
    .Implements<URZ_ActorComponentInterface, IRZ_ActorComponentInterface>()
    .Property("InitialBrain", &ThisClass::InitialBrain, CPF_Edit | CPF_BlueprintVisible)
    .Function("SelectBrain", &ThisClass::SelectBrain, FUNC_BlueprintCallable, {"Kind", "Factory"})
    .Function("GetSelectedBrain", &ThisClass::GetSelectedBrain, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetRestoring", &ThisClass::SetRestoring, FUNC_BlueprintCallable, {"bRestoring"})
    .Function("DeathChanged", &ThisClass::DeathChanged, FUNC_None, {"Character", "bDead"})
    .Function("ControllerChanged", &ThisClass::ControllerChanged, FUNC_None, {"Pawn", "OldController", "NewController"})
    .Function("HighSignificance", &ThisClass::HighSignificance, FUNC_None)
    .Function("MediumSignificance", &ThisClass::MediumSignificance, FUNC_None)
    .Function("LowSignificance", &ThisClass::LowSignificance, FUNC_None)
    .Event("ValidateContextFactory", &ThisClass::ValidateContextFactory_Implementation, FUNC_BlueprintEvent);

namespace
{
const FName BrainSelectionReason(TEXT("BrainSelection"));
const FName ControllerConflictReason(TEXT("ControllerBrainConflict"));
const FName BrainStopTagReason(TEXT("BrainStopTag"));
const FName DeathReason(TEXT("Death"));
const FName SaveLoadReason(TEXT("SaveLoad"));
const FName RestorationReason(TEXT("Restoration"));

constexpr double HighRate = 20.0;
constexpr double MediumRate = 10.0;
constexpr double LowRate = 2.0;

// The false argument makes an unregistered tag come back invalid without an error, so callers
// check IsValid before they use it.
FGameplayTag BrainStopTag()
{
    return FGameplayTag::RequestGameplayTag(TarnwickAITags::BrainStopTagName, false);
}

// A null class or one of another kind gives an empty result, which callers treat as no factory
// given.
TSubclassOf<UBtDefinitionFactory> AsDefinitionFactory(UClass* Class)
{
    return Class && Class->IsChildOf(UBtDefinitionFactory::StaticClass()) ? TSubclassOf<UBtDefinitionFactory>(Class) : TSubclassOf<UBtDefinitionFactory>();
}
}

// The brains told of the save-load count, behind one binding of its delegate (bound while any brain
// listens). Each brain holds its slot; one that leaves takes the last brain into its slot, so joining
// and leaving cost the same however many creatures the worlds hold (one binding per brain made a
// world's end of N creatures N scans of N bindings). The brains are told in no particular order.
class FRZ_BrainLoadCountListeners
{
public:
    static FRZ_BrainLoadCountListeners& Get()
    {
        static FRZ_BrainLoadCountListeners Listeners;
        return Listeners;
    }

    void Add(URZ_BtCharacterComponent& Brain)
    {
        // A brain that already has a slot is left alone, so a repeated Add cannot list it twice.
        if (Brain.LoadCountSlot != INDEX_NONE) return;
        Brain.LoadCountSlot = Brains.Add(&Brain);
        if (!Binding.IsValid()) Binding = URZ_SaveLoadObject::OnActiveLoadCountChanged().AddStatic(&FRZ_BrainLoadCountListeners::Tell);
    }

    void Remove(URZ_BtCharacterComponent& Brain)
    {
        const int32 Slot = Brain.LoadCountSlot;
        if (Slot == INDEX_NONE) return;
        // Cleared first, so Tell, if it is in the middle of its round, skips this brain.
        Brain.LoadCountSlot = INDEX_NONE;
        // Get(true) also returns objects already marked for destruction, which is needed because
        // Remove runs during teardown.
        if (ensure(Brains.IsValidIndex(Slot) && Brains[Slot].Get(true) == &Brain)) TakeOut(Slot);
        UnbindIfEmpty();
    }

private:
    // Fills the gap with the last entry, so nothing has to be shifted. With A, B, C in slots 0 to
    // 2, taking out slot 0 moves C there, sets its LoadCountSlot to 0 and leaves C, B.
    void TakeOut(int32 Slot)
    {
        const int32 Last = Brains.Num() - 1;
        if (Slot != Last)
        {
            Brains[Slot] = Brains[Last];
            if (URZ_BtCharacterComponent* Moved = Brains[Slot].Get(true)) Moved->LoadCountSlot = Slot;
        }
        Brains.RemoveAt(Last);
    }

    void UnbindIfEmpty()
    {
        if (!Brains.IsEmpty() || !Binding.IsValid()) return;
        URZ_SaveLoadObject::OnActiveLoadCountChanged().Remove(Binding);
        Binding.Reset();
    }

    static void Tell(UWorld* World, int32 Count)
    {
        FRZ_BrainLoadCountListeners& Self = Get();
        // A brain told may make others leave or join: the ones listening now are told, once each.
        const TArray<TWeakObjectPtr<URZ_BtCharacterComponent>> Listening = Self.Brains;
        for (const TWeakObjectPtr<URZ_BtCharacterComponent>& Entry : Listening)
        {
            URZ_BtCharacterComponent* Brain = Entry.Get();
            // A brain that left during this round is still in the copy, but its slot is INDEX_NONE
            // and it is passed over.
            if (Brain && Brain->LoadCountSlot != INDEX_NONE) Brain->OnActiveLoadCountChanged(World, Count);
        }
        // Brains gone without ending their play leave here.
        for (int32 Slot = Self.Brains.Num() - 1; Slot >= 0; --Slot)
        {
            if (Slot < Self.Brains.Num() && !Self.Brains[Slot].Get(true)) Self.TakeOut(Slot);
        }
        Self.UnbindIfEmpty();
    }

    TArray<TWeakObjectPtr<URZ_BtCharacterComponent>> Brains;
    FDelegateHandle Binding;
};

// Changes to this component's own stop reasons go through here and not straight to SetStopCount,
// because Advance may have turned the tick off. Without the wake-up, a brain whose last reason
// ends would stay asleep. Raising a reason wakes it too, which gives Advance the chance to wind
// down running work before it sleeps again.
void URZ_BtCharacterComponent::HoldStop(FName Reason, int32 Count)
{
    SetStopCount(Reason, Count);
    if (bAutomaticTick && PrimaryComponentTick.bCanEverTick && !IsComponentTickEnabled()) SetComponentTickEnabled(true);
}

bool URZ_BtCharacterComponent::IsHeldIdle() const
{
    // Every reason of its own is a stop reason: with none set (a running brain's every frame) it is not held.
    if (!HasStopReasons()) return false;
    // A pending switch, a replacement or unfinished work still needs Advance, so none of them may
    // be put to sleep.
    if (bSelectionPending || Replacement || (Instance && Instance->HasActiveWork())) return false;
    // Stop reasons outside this list do not allow sleep, since the wake-up here is tied to the
    // reasons set through HoldStop.
    for (const FName Reason : {BrainSelectionReason, ControllerConflictReason, BrainStopTagReason, DeathReason, SaveLoadReason, RestorationReason})
    {
        if (GetStopCount(Reason) > 0) return true;
    }
    return false;
}

uint64 URZ_BtCharacterComponent::CurrentFrame() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetFrameCounter() : 0;
}

// Called by name through reflection, so that a Blueprint override of the event runs in place of
// the native version.
void URZ_BtCharacterComponent::ValidateContextFactory()
{
    ProcessEventWithArgs(this, TEXT("ValidateContextFactory"));
}

// Settles which brain is selected before play begins. The tree's selection count is 0 when it is
// chosen and 1 otherwise, and the state tree's flag is set to the opposite, so only one of them is
// free to run.
void URZ_BtCharacterComponent::PreInitialize()
{
    AActor* Owner = GetOwner();
    Character = Cast<ARZ_CharacterBase>(Owner);
    StateTreeBrain = Owner ? Owner->FindComponentByClass<URZ_StateTreeComponent>() : nullptr;

    const UBehaviourComponentDataAsset* Behaviour = URZ_CharacterFunctionLibrary::GetComponentDataAssetByType<UBehaviourComponentDataAsset>(Owner);
    SelectedBrain = FRZ_BrainSelection::Select(Behaviour, InitialBrain);
    if (Behaviour)
    {
        DefinitionFactory = AsDefinitionFactory(Behaviour->ScriptableBehavior.Get());
        UClass* ContextClass = Behaviour->BehaviorContextFactory.Get();
        // A class of another kind is ignored and ContextFactory keeps its earlier value.
        if (ContextClass && ContextClass->IsChildOf(UBtContextFactory::StaticClass())) ContextFactory = ContextClass;
    }
    const bool bTreeSelected = SelectedBrain == ERZ_BrainKind::ScriptableBehaviorTree;
    if (bTreeSelected) ValidateContextFactory();
    HoldStop(BrainSelectionReason, bTreeSelected ? 0 : 1);
    if (URZ_StateTreeComponent* StateTree = StateTreeBrain.Get())
    {
        StateTree->bBrainSelected = !bTreeSelected;
        if (bTreeSelected) StateTree->StopLogic(RZ_BrainReasons::AnotherBrainSelected);
    }
}

// Without authority nothing is bound or started. The stop counts are filled in before StartLogic,
// so a character that begins play dead or during a load starts out held.
void URZ_BtCharacterComponent::BeginPlay()
{
    Super::BeginPlay();
    ARZ_CharacterBase* Owner = Cast<ARZ_CharacterBase>(GetOwner());
    if (!IsAuthorityOwner() || !IsValid(Owner)) return;
    Character = Owner;
    StateTreeBrain = Owner->FindComponentByClass<URZ_StateTreeComponent>();
    AbilitySystem = Owner->GetTarnwickAbilitySystemComponent();

    FRZ_BrainLoadCountListeners::Get().Add(*this);
    // The listeners are told only of changes, so a load already under way has to be asked for
    // once.
    OnActiveLoadCountChanged(GetWorld(), URZ_SaveLoadObject::GetActiveLoadCount(GetWorld()));

    if (UAbilitySystemComponent* Abilities = AbilitySystem.Get())
    {
        const FGameplayTag StopTag = BrainStopTag();
        if (StopTag.IsValid())
        {
            BrainStopTagHandle = Abilities->RegisterGameplayTagEvent(StopTag, EGameplayTagEventType::AnyCountChange).AddUObject(this, &ThisClass::OnBrainStopTagChanged);
            // Takes the present count for the same reason: the tag may have been added before the
            // event was registered.
            HoldStop(BrainStopTagReason, Abilities->GetTagCount(StopTag));
        }
        // Makes the brain tick after the ability system; with the character and the controller
        // added below, its decisions follow their updates of the same frame.
        AddTickPrerequisiteComponent(Abilities);
    }

    Owner->OnDeadChanged.AddUObject(this, &ThisClass::DeathChanged);
    Owner->ReceiveControllerChangedDelegate.AddUObject(this, &ThisClass::ControllerChanged);
    HoldStop(DeathReason, Owner->GetIsDead() ? 1 : 0);

    if (UTarnwickSignificanceComponent* Component = Owner->FindComponentByClass<UTarnwickSignificanceComponent>())
    {
        Significance = Component;
        Component->OnEnterHighTreshold.AddUObject(this, &ThisClass::HighSignificance);
        Component->OnEnterMediumTreshold.AddUObject(this, &ThisClass::MediumSignificance);
        Component->OnEnterLowTreshold.AddUObject(this, &ThisClass::LowSignificance);
        // Sets the starting rate, since the threshold events fire on later crossings.
        SetTickRateFromLevel(static_cast<uint8>(Component->SignificanceLevel));
    }

    AddTickPrerequisiteActor(Owner);
    if (AController* Controller = Owner->GetController()) AddTickPrerequisiteActor(Controller);

    if (SelectedBrain == ERZ_BrainKind::ScriptableBehaviorTree)
    {
        ClaimControllerBrain();
        StartLogic();
    }
}

void URZ_BtCharacterComponent::SetTickRateFromLevel(uint8 Level)
{
    switch (static_cast<ESignificanceLevel>(Level))
    {
    case ESignificanceLevel::HighSignificance:
        SetTickRate(HighRate);
        break;
    case ESignificanceLevel::MediumSignificance:
        SetTickRate(MediumRate);
        break;
    // Any level other than high or medium gets the low rate.
    default:
        SetTickRate(LowRate);
        break;
    }
}

void URZ_BtCharacterComponent::HighSignificance()
{
    SetTickRate(HighRate);
}

void URZ_BtCharacterComponent::MediumSignificance()
{
    SetTickRate(MediumRate);
}

void URZ_BtCharacterComponent::LowSignificance()
{
    SetTickRate(LowRate);
}

// The count is passed on as it is: with two sources of the tag, removing one goes from 2 to 1 and
// the brain stays held until the count reaches 0.
void URZ_BtCharacterComponent::OnBrainStopTagChanged(const FGameplayTag Tag, int32 Count)
{
    HoldStop(BrainStopTagReason, Count);
}

void URZ_BtCharacterComponent::DeathChanged(ARZ_CharacterBase* InCharacter, bool bDead)
{
    HoldStop(DeathReason, bDead ? 1 : 0);
}

// Load changes in other worlds are ignored. The count is kept for IsContextReady, and a load in
// progress also makes a selected tree rebuild its definition.
void URZ_BtCharacterComponent::OnActiveLoadCountChanged(UWorld* World, int32 Count)
{
    if (World != GetWorld()) return;
    WorldLoadCount = Count;
    HoldStop(SaveLoadReason, Count);
    if (Count > 0 && SelectedBrain == ERZ_BrainKind::ScriptableBehaviorTree) RebuildDefinition();
}

// Puts this component into the controller's BrainComponent and remembers what was there. With no
// AI controller, or one already claimed, it returns without touching the conflict count.
void URZ_BtCharacterComponent::ClaimControllerBrain()
{
    const ARZ_CharacterBase* Owner = Character.Get();
    AAIController* Controller = Owner ? Cast<AAIController>(Owner->GetController()) : nullptr;
    if (!Controller || Controller == ClaimedController.Get()) return;

    UBrainComponent* Current = Controller->BrainComponent.Get();
    // The character's own state tree is no conflict, as this component decides between the two;
    // only a foreign brain that is running keeps its place and holds the tree.
    const bool bOtherRunningBrain = IsValid(Current) && Current != this && Current != StateTreeBrain.Get() && Current->IsRunning();
    if (bOtherRunningBrain)
    {
        HoldStop(ControllerConflictReason, 1);
        return;
    }
    HoldStop(ControllerConflictReason, 0);
    ClaimedController = Controller;
    PreviousBrain = Current;
    Controller->BrainComponent = this;
    AIOwner = Controller;
}

void URZ_BtCharacterComponent::ReleaseControllerBrain()
{
    // The former brain goes back only if the slot still holds this component, so a brain installed
    // by other code since is not overwritten.
    if (AAIController* Controller = ClaimedController.Get(); Controller && Controller->BrainComponent.Get() == this)
    {
        Controller->BrainComponent = PreviousBrain.Get();
    }
    ClaimedController = nullptr;
    PreviousBrain = nullptr;
    AIOwner = nullptr;
}

// The old controller is released first, because ClaimControllerBrain overwrites the record of the
// claimed controller and its former brain. The tick dependency moves along, and a selected tree is
// rebuilt for the new controller.
void URZ_BtCharacterComponent::ControllerChanged(APawn* Pawn, AController* OldController, AController* NewController)
{
    ReleaseControllerBrain();
    if (OldController) PrimaryComponentTick.RemovePrerequisite(OldController, OldController->PrimaryActorTick);
    if (NewController) AddTickPrerequisiteActor(NewController);
    if (SelectedBrain == ERZ_BrainKind::ScriptableBehaviorTree)
    {
        ClaimControllerBrain();
        RebuildDefinition();
    }
}

// True means that the switch was accepted, not that the new brain runs. A failed factory setup or
// a missing state tree returns false before the selection changes.
bool URZ_BtCharacterComponent::SelectBrain(ERZ_BrainKind Kind, TSubclassOf<UObject> Factory)
{
    if (!IsAuthorityOwner() || !Character.IsValid()) return false;
    if (Kind == ERZ_BrainKind::ScriptableBehaviorTree)
    {
        ValidateContextFactory();
        const TSubclassOf<UBtDefinitionFactory> Requested = AsDefinitionFactory(Factory.Get());
        // Without a usable factory in the request, the current definition factory is kept.
        if (!ConfigureFactories(Requested ? Requested : DefinitionFactory, ContextFactory)) return false;
    }
    else if (!StateTreeBrain.IsValid())
    {
        return false;
    }

    SelectedBrain = Kind;
    ReleaseControllerBrain();
    bSelectionPending = true;
    // Advance waits for a later frame than this one: a switch asked for in frame 100 completes in
    // frame 101 at the earliest.
    SelectionFrame = CurrentFrame();
    HoldStop(BrainSelectionReason, 1);
    StopLogic(TEXT("Switching brain"));
    if (URZ_StateTreeComponent* StateTree = StateTreeBrain.Get())
    {
        // The state tree is stopped even when it is the brain being selected; Advance starts it
        // again when the switch completes.
        StateTree->bBrainSelected = false;
        StateTree->StopLogic(RZ_BrainReasons::AnotherBrainSelected);
    }
    return true;
}

void URZ_BtCharacterComponent::Advance(double DeltaTime)
{
    // A steady brain (no switch pending, no reason of its own set) whose tick is not due only gathers time.
    if (GatherIfNotDue(DeltaTime)) return;
    if (bSelectionPending && CurrentFrame() > SelectionFrame && IsAuthorityOwner())
    {
        const UBtInstance* Current = GetInstance();
        const URZ_StateTreeComponent* StateTree = StateTreeBrain.Get();
        const bool bTreeBusy = Current && Current->HasActiveWork();
        const bool bStateTreeBusy = StateTree && (StateTree->IsRunning() || StateTree->GetStateTreeRunStatus() == EStateTreeRunStatus::Running);
        // Neither brain starts while the other, or its own former run, still has work, so the two
        // do not drive the character at once. Until then this is tried again on later calls.
        if (!bTreeBusy && !bStateTreeBusy)
        {
            bSelectionPending = false;
            const bool bTreeSelected = SelectedBrain == ERZ_BrainKind::ScriptableBehaviorTree;
            HoldStop(BrainSelectionReason, bTreeSelected ? 0 : 1);
            if (bTreeSelected)
            {
                ClaimControllerBrain();
                // The selection count was set to 0 just before and the controller claimed, so the
                // logic starts with both in place.
                StartLogic();
            }
            else if (URZ_StateTreeComponent* Brain = StateTreeBrain.Get(); Brain && !bRestoring)
            {
                Brain->bBrainSelected = true;
                Brain->RunStateTree();
            }
        }
    }
    Super::Advance(DeltaTime);
    // Held by a reason of its own with no work left, the brain sleeps: the reason's end wakes it.
    if (bAutomaticTick && IsComponentTickEnabled() && IsHeldIdle()) SetComponentTickEnabled(false);
}

// Tests the cheap, changeable conditions on every call and keeps only the outcome of the costlier
// object checks. Only a positive answer is kept, so a brain that is not ready is examined in full
// each time.
bool URZ_BtCharacterComponent::IsContextReady_Implementation() const
{
    if (bRestoring || bSelectionPending || SelectedBrain != ERZ_BrainKind::ScriptableBehaviorTree) return false;
    // Told of every change since begin play; asked directly before that.
    const int32 Loads = LoadCountSlot != INDEX_NONE ? WorldLoadCount : URZ_SaveLoadObject::GetActiveLoadCount(GetWorld());
    if (Loads != 0) return false;
    const ARZ_CharacterBase* Owner = Character.Get();
    if (!Owner || !Owner->HasActorBegunPlay() || !Owner->GetCharacterDataAsset()) return false;
    const AController* Controller = Owner->GetController();
    const UAbilitySystemComponent* Abilities = Owner->GetTarnwickAbilitySystemComponent();
    // Equal pointers alone prove little, as a new object can take the address of a freed one; an
    // unchanged count of freed objects rules that out. The actor info serial stands in the same
    // way for the avatar check.
    const uint64 FreedObjects = GUObjectArray.GetFreedObjectCount();
    const uint64 ActorInfoSerial = UAbilitySystemComponent::GetActorInfoSerial();
    // The controller's class and the avatar are read from objects of their own (a cache miss each in a
    // large world); a kept ready answer spares them while nothing they depend on can have changed.
    if (ReadyReads.bKept && ReadyReads.Controller == Controller && ReadyReads.Abilities == Abilities &&
        ReadyReads.FreedObjects == FreedObjects && ReadyReads.ActorInfoSerial == ActorInfoSerial)
    {
        return true;
    }
    // Dropped before the checks, so a failure below leaves no old answer behind.
    ReadyReads.bKept = false;
    if (!Cast<AAIController>(Controller)) return false;
    if (!Abilities || Abilities->GetAvatarActor() != Owner) return false;
    ReadyReads = {Controller, Abilities, FreedObjects, ActorInfoSerial, true};
    return true;
}

// Lists the memory a due frame will read, as address and length pairs. The first range runs from
// Character to the end of ReadyReads, so fields placed between them are included and Character
// must be declared before ReadyReads.
void URZ_BtCharacterComponent::NoteDueLines(FBtBrainLines& Lines) const
{
    Super::NoteDueLines(Lines);
    // Its own fields a frame reads: from the character to the kept readiness.
    Lines.Add(&Character, static_cast<size_t>(reinterpret_cast<const char*>(&ReadyReads + 1) - reinterpret_cast<const char*>(&Character)));
    const ARZ_CharacterBase* Owner = Character.Get();
    if (!Owner) return;
    // The object's start to its outer (the flags its validity checks read; the authority check finds the
    // world through the outer), the actor's last fields (its role, whether it has begun play or is being
    // destroyed) with the pawn's controller after them, then the character's ability system and data asset.
    // The readiness check reads the controller in one 16-byte load with the player state after it (the
    // compiler pairs it with the ability system's field to compare both with the kept answer), so the run
    // goes through the player state: in one of the four 16-byte placements of the character it lies on
    // the next line.
    Lines.Add(Owner, static_cast<size_t>(static_cast<const char*>(Owner->GetFieldsThroughOuter()) - reinterpret_cast<const char*>(Owner)));
    const char* const ActorTail = static_cast<const char*>(Owner->GetRoleAndPlayStateFields());
    const char* const ControllerEnd = reinterpret_cast<const char*>(&Owner->PlayerState + 1);
    // The comparison guards the subtraction: if the fields lay in the other order, the negative
    // difference would turn into a huge size_t. The same holds for the ability system and data
    // asset below.
    if (ActorTail < ControllerEnd) Lines.Add(ActorTail, static_cast<size_t>(ControllerEnd - ActorTail));
    const char* const AbilitiesField = reinterpret_cast<const char*>(&Owner->AbilitySystemComponent);
    const char* const AssetEnd = reinterpret_cast<const char*>(&Owner->CharacterDataAsset + 1);
    if (AbilitiesField < AssetEnd) Lines.Add(AbilitiesField, static_cast<size_t>(AssetEnd - AbilitiesField));
}

// The stop count holds the behavior tree by itself; the rest of the method concerns the state tree
// and applies only while that is the selected brain.
void URZ_BtCharacterComponent::SetRestoring(bool bInRestoring)
{
    bRestoring = bInRestoring;
    HoldStop(RestorationReason, bInRestoring ? 1 : 0);
    URZ_StateTreeComponent* StateTree = StateTreeBrain.Get();
    if (!StateTree || SelectedBrain != ERZ_BrainKind::LegacyStateTree) return;
    // When a restore ends during a pending switch the state tree stays unselected, and Advance
    // starts it once both brains are quiet.
    if (bInRestoring || bSelectionPending)
    {
        StateTree->SetBrainSelected(false);
        return;
    }
    StateTree->SetBrainSelected(true);
    StateTree->RunStateTree();
}

// Runs from both EndPlay and OnComponentDestroyed, so each step must bear repeating: by the second
// time the claimed controller and the listener slot are cleared and the tag handle is reset.
void URZ_BtCharacterComponent::Teardown()
{
    ReleaseControllerBrain();
    FRZ_BrainLoadCountListeners::Get().Remove(*this);
    if (UAbilitySystemComponent* Abilities = AbilitySystem.Get())
    {
        const FGameplayTag StopTag = BrainStopTag();
        if (StopTag.IsValid()) Abilities->UnregisterGameplayTagEvent(BrainStopTagHandle, StopTag, EGameplayTagEventType::AnyCountChange);
        // Undoes the tick dependency added in BeginPlay, so the brain no longer waits on the
        // ability system.
        PrimaryComponentTick.RemovePrerequisite(Abilities, Abilities->PrimaryComponentTick);
    }
    BrainStopTagHandle.Reset();
    if (ARZ_CharacterBase* Owner = Character.Get())
    {
        Owner->OnDeadChanged.RemoveAll(this);
        Owner->ReceiveControllerChangedDelegate.RemoveAll(this);
    }
    if (UTarnwickSignificanceComponent* Component = Significance.Get())
    {
        Component->OnEnterHighTreshold.RemoveAll(this);
        Component->OnEnterMediumTreshold.RemoveAll(this);
        Component->OnEnterLowTreshold.RemoveAll(this);
    }
}

void URZ_BtCharacterComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Teardown();
    Super::EndPlay(EndPlayReason);
}

void URZ_BtCharacterComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
    Teardown();
    Super::OnComponentDestroyed(bDestroyingHierarchy);
}
