/*
 * Runs a state tree as the AI logic of its owning actor, but only while that tree is the selected
 * brain and the owner may run one. PreInitialize picks the brain and copies the tree from the
 * behaviour data asset, so it has to run before BeginPlay, which tries to start the tree through
 * RunStateTree. StartLogic, RestartLogic and RunStateTree share CanRunBrain as their gate. Once an
 * execution context is being prepared, SetContextRequirements fills in the named context objects
 * and CollectExternalData resolves the other objects that the tree's nodes ask for.
 */
#include "AISystem/Components/RZ_StateTreeComponent.h"

#include "AIController.h"
#include "AISystem/Components/RZ_BtCharacterComponent.h"
#include "AISystem/RZ_BrainSelection.h"
#include "AISystem/TarnwickAITags.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Engine/World.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/Pawn.h"
#include "Subsystems/WorldSubsystem.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_StateTreeComponent)
    .Implements<URZ_ActorComponentInterface, IRZ_ActorComponentInterface>()
    .Property("bAllowStateTreeExecution", &ThisClass::bAllowStateTreeExecution, CPF_Edit | CPF_BlueprintVisible)
    .Function("CanRunBrain", &ThisClass::CanRunBrain, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("RunStateTree", &ThisClass::RunStateTree, FUNC_BlueprintCallable)
    .Function("StopStateTree", &ThisClass::StopStateTree, FUNC_BlueprintCallable)
    .Function("SetBrainSelected", &ThisClass::SetBrainSelected, FUNC_BlueprintCallable, {"bSelected"})
    .Function("PauseLogic", &ThisClass::PauseLogic, FUNC_None, {"Reason"});

namespace
{
// Context data is matched by name, so these strings must equal the names the state tree schema
// declares; after a rename on one side the entry would no longer be set.
const FName ActorDataName(TEXT("Actor"));
const FName ControllerDataName(TEXT("AIController"));
const FName AbilitySystemDataName(TEXT("AbilitySystemComponent"));

void AssignTree(FStateTreeReference& Target, const FStateTreeReference& Source)
{
    Target = Source;
    // The copied parameters may not match the layout the tree asset has now, so they are
    // synchronised after each assignment. Only the copy changes, not the data asset's reference.
    Target.SyncParameters();
}
}

URZ_StateTreeComponent::URZ_StateTreeComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Automatic start is off so that the start goes through RunStateTree, which first looks up the
    // controller and checks the tree reference.
    SetStartLogicAutomatically(false);
}

bool URZ_StateTreeComponent::CanRunBrain() const
{
    if (!bAllowStateTreeExecution || !bBrainSelected) return false;
    const AActor* Owner = GetOwner();
    if (!IsValid(Owner) || Owner->IsActorBeingDestroyed() || Owner->GetLocalRole() != ROLE_Authority) return false;
    // The role check alone is not enough: an actor spawned locally on a client has ROLE_Authority
    // there, and this line still refuses it.
    if (GetNetMode() == NM_Client) return false;
    const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(Owner);
    // Death and the stop tag are checked for characters only; another kind of owner may run once
    // it has passed the checks above.
    if (!Character) return true;
    if (Character->GetIsDead()) return false;
    const UAbilitySystemComponent* AbilitySystem = Character->GetTarnwickAbilitySystemComponent();
    // Passing false keeps an unregistered tag from raising an error. The tag is then invalid and
    // is treated as if no stop were requested.
    const FGameplayTag StopTag = FGameplayTag::RequestGameplayTag(TarnwickAITags::BrainStopTagName, false);
    return !(AbilitySystem && StopTag.IsValid() && AbilitySystem->GetTagCount(StopTag) != 0);
}

void URZ_StateTreeComponent::PreInitialize()
{
    const AActor* Owner = GetOwner();
    const UBehaviourComponentDataAsset* Behaviour = URZ_CharacterFunctionLibrary::GetComponentDataAssetByType<UBehaviourComponentDataAsset>(Owner);
    const URZ_BtCharacterComponent* BehaviourTreeBrain = Owner ? Owner->FindComponentByClass<URZ_BtCharacterComponent>() : nullptr;
    const ERZ_InitialBrain Override = BehaviourTreeBrain ? BehaviourTreeBrain->InitialBrain : ERZ_InitialBrain::CharacterDefault;
    // With no behaviour asset and no override, Select returns LegacyStateTree, so this brain
    // counts as selected and the code goes on to the warning below.
    const bool bStateTreeSelected = FRZ_BrainSelection::Select(Behaviour, Override) == ERZ_BrainKind::LegacyStateTree;
    bBrainSelected = bStateTreeSelected;

    const bool bHasTree = IsValid(Behaviour) && Behaviour->BaseStateTree.IsValid();
    if (!bStateTreeSelected)
    {
        // Stopping comes before the assignment, so a running tree ends while StateTreeRef still
        // refers to it.
        StopLogic(RZ_BrainReasons::AnotherBrainSelected);
        // The tree is stored even though another brain was chosen. A later SetBrainSelected(true)
        // followed by RunStateTree then finds a reference to start.
        if (bHasTree) AssignTree(StateTreeRef, Behaviour->BaseStateTree);
        return;
    }
    if (bHasTree)
    {
        AssignTree(StateTreeRef, Behaviour->BaseStateTree);
        return;
    }
    UE_LOG(LogTarnwick, Warning, TEXT("%s When initializing the StateTreeComponent's Data Asset, non was found. Remove component if this was intended"),
           TEXT("URZ_StateTreeComponent::PreInitialize"));
}

void URZ_StateTreeComponent::BeginPlay()
{
    Super::BeginPlay();
    RunStateTree();
}

void URZ_StateTreeComponent::StartLogic()
{
    // A refused start is silent. The check sits in the override so that callers who bypass
    // RunStateTree are held to the same conditions.
    if (CanRunBrain()) Super::StartLogic();
}

void URZ_StateTreeComponent::RestartLogic()
{
    if (CanRunBrain()) Super::RestartLogic();
}

void URZ_StateTreeComponent::PauseLogic(const FString& Reason)
{
    Super::PauseLogic(Reason);
}

void URZ_StateTreeComponent::RunStateTree()
{
    if (!CanRunBrain()) return;
    // The controller is looked up again only when the cached one is no longer valid, so a call
    // made before possession can simply be repeated afterwards.
    if (!CachedAIController.IsValid())
    {
        const APawn* Pawn = Cast<APawn>(GetOwner());
        CachedAIController = Pawn ? Cast<AAIController>(Pawn->GetController()) : nullptr;
    }
    if (!CachedAIController.IsValid())
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s When trying to run state tree, the AI Controller was not found"), TEXT("URZ_StateTreeComponent::RunStateTree"));
        return;
    }
    if (!StateTreeRef.IsValid())
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s When trying to run state tree, the StateTreeRef was not found"), TEXT("URZ_StateTreeComponent::RunStateTree"));
        return;
    }
    StartLogic();
}

void URZ_StateTreeComponent::StopStateTree()
{
    StopLogic(FString());
}

void URZ_StateTreeComponent::SetBrainSelected(bool bSelected)
{
    // The flag is cleared before stopping, so a start attempted during the stop is refused by
    // CanRunBrain. Selecting the brain does not start it; RunStateTree has to be called as well.
    bBrainSelected = bSelected;
    if (!bSelected) StopLogic(RZ_BrainReasons::AnotherBrainSelected);
}

void URZ_StateTreeComponent::ReplaceTrackedArray(TArray<FVector>& OutPoints)
{
    // Points go after those the caller already has: two in OutPoints and three in PathPoints give
    // five, and PathPoints ends up empty.
    OutPoints.Append(PathPoints);
    PathPoints.Reset();
}

AActor* URZ_StateTreeComponent::ChooseContextActor(const UStateTree& Tree) const
{
    const UStateTreeComponentSchema* Schema = Cast<UStateTreeComponentSchema>(Tree.GetSchema());
    UClass* ActorClass = IsValid(Schema) ? Schema->ContextActorClass.Get() : nullptr;
    if (!ActorClass || !ActorClass->IsChildOf(AActor::StaticClass())) return nullptr;
    if (AAIController* Controller = CachedAIController.Get())
    {
        // The controller is tried before its pawn. A schema class of APawn yields the pawn, while
        // plain AActor already matches the controller. With a cached controller the component's
        // owner is not considered.
        if (Controller->IsA(ActorClass)) return Controller;
        APawn* Pawn = Controller->GetPawn();
        return Pawn && Pawn->IsA(ActorClass) ? Pawn : nullptr;
    }
    AActor* Owner = GetOwner();
    return Owner && Owner->IsA(ActorClass) ? Owner : nullptr;
}

bool URZ_StateTreeComponent::SetContextRequirements(FStateTreeExecutionContext& Context, bool bLogErrors)
{
    // The callback holds a weak pointer, so if the component is destroyed before the context uses
    // it, collection fails instead of touching a dead object.
    Context.SetCollectExternalDataCallback(
        [WeakThis = TWeakObjectPtr<URZ_StateTreeComponent>(this)](const FStateTreeExecutionContext& Ctx, const UStateTree* Tree,
                                                                  const TArray<FStateTreeExternalDataDesc>& Descs, TArray<UObject*>& Views)
        { return WeakThis.IsValid() && WeakThis->CollectExternalData(Ctx, Tree, Descs, Views); });
    if (!Context.IsValid()) return false;

    AActor* ContextActor = ChooseContextActor(*Context.GetStateTree());
    UTarnwickAbilitySystemComponent* AbilitySystem =
        IsValid(ContextActor) ? Cast<UTarnwickAbilitySystemComponent>(ContextActor->GetComponentByClass(UTarnwickAbilitySystemComponent::StaticClass())) : nullptr;
    Context.SetContextDataByName(ControllerDataName, CachedAIController.Get());
    Context.SetContextDataByName(ActorDataName, ContextActor);
    Context.SetContextDataByName(AbilitySystemDataName, AbilitySystem);
    // Null values may have been set above, for instance when no actor matches the schema class;
    // this check decides whether the tree can run with what it got.
    return Context.AreContextDataViewsValid();
}

bool URZ_StateTreeComponent::CollectExternalData(const FStateTreeExecutionContext& Context, const UStateTree* StateTree,
                                                 const TArray<FStateTreeExternalDataDesc>& Descs, TArray<UObject*>& OutDataViews) const
{
    UObject* OwnerObject = Context.GetOwner();
    UWorld* World = OwnerObject ? OwnerObject->GetWorld() : nullptr;
    AActor* Owner = Cast<AActor>(OwnerObject);
    if (!World || !IsValid(Owner) || Owner->IsActorBeingDestroyed()) return false;

    AAIController* Controller = Cast<AAIController>(Owner);
    for (int32 Index = 0; Index < Descs.Num(); ++Index)
    {
        UClass* Type = Descs[Index].Struct;
        if (!Type) continue;
        // Order matters here: pawns and controllers are actors too, so the general AActor case
        // comes last. Placed earlier, it would answer a request for an AAIController with the
        // pawn. Entries are written by index, so OutDataViews must already be as long as Descs.
        if (Type->IsChildOf(UWorldSubsystem::StaticClass())) OutDataViews[Index] = World->GetSubsystemObject(Type);
        else if (Type->IsChildOf(UActorComponent::StaticClass())) OutDataViews[Index] = Owner->FindComponentByClass(Type);
        else if (Type->IsChildOf(APawn::StaticClass())) OutDataViews[Index] = Controller ? static_cast<UObject*>(Controller->GetPawn()) : Cast<APawn>(Owner);
        else if (Type->IsChildOf(AAIController::StaticClass())) OutDataViews[Index] = Controller;
        else if (Type->IsChildOf(AActor::StaticClass())) OutDataViews[Index] = Controller ? static_cast<UObject*>(Controller->GetPawn()) : Owner;
    }
    // True means the owner and world were usable, not that every request was met; an entry can
    // still be null.
    return true;
}
