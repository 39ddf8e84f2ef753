/*
 * Gives the activity definitions on a smart object's slots replicated URZ_ActivityContext objects
 * and answers queries for contexts and definitions by slot or tag. On the authority,
 * RegisterToSubsystem registers the object, stores its handle and then builds the contexts;
 * clients receive ActivityContexts by replication. On both sides OnRep_ActivityContexts derives
 * SlotContexts, the per-slot index, from that array. Queries for definitions read the
 * USmartObjectDefinition directly and need no registration, while claiming and freeing a slot is
 * passed to USmartObjectSubsystem. A console variable switches the tick that draws debug text, and
 * EndPlay destroys the contexts on the authority.
 */
#include "AISystem/SmartObjects/RZ_SmartObjectComponent.h"

#include "AISystem/SmartObjects/RZ_ActivityContext.h"
#include "AISystem/SmartObjects/RZ_SmartObjectActivityDefinition.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "SmartObjectSlotValidationFilter.h"
#include "SmartObjectSubsystem.h"
#include "System/TarnwickDebugConsoleVariables.h"
#include "DebugMenu/RZ_DebugTextInWorldSubsystem.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SmartObjectComponent)
    .Property("ValidationFilter", &ThisClass::ValidationFilter, CPF_Edit | CPF_BlueprintVisible)
    .Property("UserCapsuleParams", &ThisClass::UserCapsuleParams, CPF_Edit | CPF_BlueprintVisible)
    .Property("ActivityContexts", &ThisClass::ActivityContexts, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated(COND_None, &ThisClass::OnRep_ActivityContexts, TEXT("OnRep_ActivityContexts"))
    .Function("GetActivityContext", &ThisClass::GetActivityContext, FUNC_BlueprintCallable | FUNC_Const, {"SlotHandle", "SmartObjectTaskDefinition"})
    .Function("GetActivityContextsByTag", &ThisClass::GetActivityContextsByTag, FUNC_BlueprintCallable | FUNC_Const, {"InActivityTag"})
    .Function("GetAllActivityContexts", &ThisClass::GetAllActivityContexts, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetActivityDefinitions", &ThisClass::GetActivityDefinitions, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetActivityDefinitionsBySlotHandle", &ThisClass::GetActivityDefinitionsBySlotHandle, FUNC_BlueprintCallable | FUNC_Const, {"SlotHandle"})
    .Function("GetActivityDefinitionsByTag", &ThisClass::GetActivityDefinitionsByTag, FUNC_BlueprintCallable | FUNC_Const, {"InActivityTag"})
    .Function("GetActivityDefinitionsByTagAndSlotHandle", &ThisClass::GetActivityDefinitionsByTagAndSlotHandle, FUNC_BlueprintCallable | FUNC_Const,
              {"OutArray", "SlotHandle", "InTagContainer"})
    .Function("GetSmartObjectSlotHandles", &ThisClass::GetSmartObjectSlotHandles, FUNC_BlueprintCallable | FUNC_Const, {"OutHandles"})
    .Function("GetTotalSlots", &ThisClass::GetTotalSlots, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("MarkSlotAsClaimed", &ThisClass::MarkSlotAsClaimed, FUNC_BlueprintCallable, {"Slot", "UserActor"})
    .Function("MarkSlotAsFree", &ThisClass::MarkSlotAsFree, FUNC_BlueprintCallable, {"ClaimHandle"})
    .Function("RegisterSmartObjectDefinitionToSubsystem", &ThisClass::RegisterSmartObjectDefinitionToSubsystem, FUNC_BlueprintCallable, {"InDefinition"})
    .Event("GetIsOwnerActive", &ThisClass::GetIsOwnerActive_Implementation, FUNC_BlueprintEvent)
    .Event("ActivityContextClaimed", &ThisClass::ActivityContextClaimed_Implementation, FUNC_BlueprintEvent, {"InActivityContext"})
    .Event("ActivityContextUnclaimed", &ThisClass::ActivityContextUnclaimed_Implementation, FUNC_BlueprintEvent, {"InActivityContext"});

namespace
{
// False for null and for an object already marked for destruction, which a plain null check would
// let through.
bool IsLive(const UObject* Object)
{
    return IsValid(Object);
}

bool HasAuthority(const UActorComponent& Component)
{
    const AActor* Owner = Component.GetOwner();
    return Owner && Owner->HasAuthority();
}
}

URZ_SmartObjectComponent::URZ_SmartObjectComponent()
{
    UserCapsuleParams.Radius = 25.0f;
    UserCapsuleParams.Height = 50.0f;
    UserCapsuleParams.StepHeight = 50.0f;
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = false;
    // With this flag the engine replicates only the subobjects that were added through
    // AddReplicatedSubObject, which is why CreateActivityContexts adds each context there.
    bReplicateUsingRegisteredSubObjectList = true;
}

void URZ_SmartObjectComponent::RegisterToSubsystem()
{
    // A second call while registered, a client, or a component that has no definition yet ends
    // here; the last case is picked up by RegisterSmartObjectDefinitionToSubsystem.
    if (!HasAuthority(*this) || bRegisteredToSubsystem || !GetDefinition()) return;
    UWorld* World = GetWorld();
    if (!IsValid(World)) return;
    if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(World))
    {
        const FSmartObjectHandle Handle = Subsystem->RegisterSmartObject(*this);
        // Stored before CreateActivityContexts runs, because that method looks up the slots
        // through GetRegisteredHandle.
        SetRegisteredHandle(Handle);
        // An invalid handle leaves the flag false, so a later call may try again.
        bRegisteredToSubsystem = Handle.IsValid();
    }
    // Contexts left from an earlier call are kept; without this test a repeated registration would
    // add a second set.
    if (ActivityContexts.IsEmpty()) CreateActivityContexts();
}

void URZ_SmartObjectComponent::CreateActivityContexts()
{
    if (!HasAuthority(*this)) return;
    USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
    if (!Subsystem) return;
    TArray<FSmartObjectSlotHandle> Slots;
    Subsystem->GetAllSlots(GetRegisteredHandle(), Slots);
    for (const FSmartObjectSlotHandle& Slot : Slots)
    {
        // One context per pair of slot and definition: two slots with two and one activity
        // definitions give three contexts.
        for (URZ_SmartObjectActivityDefinition* Definition : GetActivityDefinitionsBySlotHandle(Slot))
        {
            URZ_ActivityContext* Context = CreateActivityContext(*Definition, Slot);
            if (!Context) continue;
            ActivityContexts.Add(Context);
            AddReplicatedSubObject(Context);
        }
    }
    // The engine calls this notify on receiving clients only, so the authority calls it by hand to
    // fill SlotContexts.
    OnRep_ActivityContexts();
}

URZ_ActivityContext* URZ_SmartObjectComponent::CreateActivityContext(URZ_SmartObjectActivityDefinition& Definition, FSmartObjectSlotHandle SlotHandle)
{
    // A Blueprint override may return null; the caller then skips this definition and goes on with
    // the next.
    URZ_ActivityContext* Context = Definition.OnCreateActivityContext(this);
    if (!Context) return nullptr;
    Context->SmartObjectComponent = this;
    Context->OwnerActor = GetOwner();
    Context->SlotHandle = SlotHandle;
    Context->ActivityDefinition = &Definition;
    Context->OnInitialize(GetOwner(), &Definition);
    Context->ActivityContextState = EActivityContextState::Ready;
    // Sent before CreateActivityContexts has stored the context, so a listener that calls
    // GetActivityContext from here does not find this one yet.
    Context->OnActivityContextStateChange.Broadcast(Context, EActivityContextState::Ready);
    return Context;
}

void URZ_SmartObjectComponent::OnRep_ActivityContexts()
{
    // Built anew each time, so contexts that left the array also leave the index.
    SlotContexts.Reset();
    SlotContexts.Reserve(ActivityContexts.Num());
    for (URZ_ActivityContext* Context : ActivityContexts)
    {
        // On a client an entry can be null until its subobject has arrived; such an entry is left
        // out of the index.
        if (IsLive(Context)) SlotContexts.FindOrAdd(Context->GetSlotHandle()).Add(Context);
    }
}

void URZ_SmartObjectComponent::RegisterSmartObjectDefinitionToSubsystem(USmartObjectDefinition* InDefinition)
{
    // A definition is set once: a component that already has one ignores the new one.
    if (GetDefinition() || !IsLive(InDefinition)) return;
    SetDefinition(InDefinition);
    const UWorld* World = GetWorld();
    // Before the component itself is registered, or while the world is being torn down, the
    // definition is only stored; registering then waits for another call of RegisterToSubsystem.
    if (HasAuthority(*this) && IsValid(World) && !World->bIsTearingDown && IsRegistered() && !bRegisteredToSubsystem) RegisterToSubsystem();
}

URZ_ActivityContext* URZ_SmartObjectComponent::GetActivityContext(FSmartObjectSlotHandle SlotHandle, URZ_SmartObjectActivityDefinition* SmartObjectTaskDefinition) const
{
    const TArray<TWeakObjectPtr<URZ_ActivityContext>>* Contexts = SlotContexts.Find(SlotHandle);
    if (!Contexts) return nullptr;
    for (const TWeakObjectPtr<URZ_ActivityContext>& Weak : *Contexts)
    {
        // SlotContexts holds weak pointers, so a destroyed context reads as null here instead of
        // dangling.
        URZ_ActivityContext* Context = Weak.Get();
        if (IsLive(Context) && Context->ActivityDefinition.Get() == SmartObjectTaskDefinition) return Context;
    }
    return nullptr;
}

TArray<URZ_ActivityContext*> URZ_SmartObjectComponent::GetActivityContextsByTag(FGameplayTag InActivityTag) const
{
    TArray<URZ_ActivityContext*> Found(GetAllActivityContexts());
    // Runs backwards because RemoveAtSwap fills the gap with the last entry, which has been
    // checked by then. The order is not kept: from A, B, C with A failing, the result is C, B.
    for (int32 Index = Found.Num() - 1; Index >= 0; --Index)
    {
        const URZ_ActivityContext* Context = Found[Index];
        const URZ_SmartObjectActivityDefinition* Definition = IsLive(Context) ? Context->ActivityDefinition.Get() : nullptr;
        // MatchesTag follows the tag hierarchy: a definition tagged A.B is found by a search for
        // A, but one tagged A is not found by A.B.
        if (!IsLive(Definition) || !Definition->GetActivityTag().MatchesTag(InActivityTag)) Found.RemoveAtSwap(Index);
    }
    return Found;
}

TArray<URZ_ActivityContext*> URZ_SmartObjectComponent::GetAllActivityContexts() const
{
    TArray<URZ_ActivityContext*> All;
    // Copied as they are, null entries included, so callers have to test each one.
    for (URZ_ActivityContext* Context : ActivityContexts) All.Add(Context);
    return All;
}

TArray<URZ_SmartObjectActivityDefinition*> URZ_SmartObjectComponent::GetActivityDefinitions() const
{
    TArray<URZ_SmartObjectActivityDefinition*> Definitions;
    const USmartObjectDefinition* Definition = GetDefinition();
    if (!Definition) return Definitions;
    for (int32 Slot = 0; Slot < Definition->Slots.Num(); ++Slot)
    {
        // Only SlotIndex is set, since GetActivityDefinitionsBySlotHandle reads nothing else; the
        // handle names no smart object and would not do for a call to the subsystem.
        FSmartObjectSlotHandle Handle;
        Handle.SlotIndex = Slot;
        Definitions.Append(GetActivityDefinitionsBySlotHandle(Handle));
    }
    return Definitions;
}

TArray<URZ_SmartObjectActivityDefinition*> URZ_SmartObjectComponent::GetActivityDefinitionsBySlotHandle(FSmartObjectSlotHandle SlotHandle) const
{
    TArray<URZ_SmartObjectActivityDefinition*> Definitions;
    const USmartObjectDefinition* Definition = GetDefinition();
    if (!Definition || !Definition->Slots.IsValidIndex(SlotHandle.SlotIndex)) return Definitions;
    for (USmartObjectBehaviorDefinition* Behavior : Definition->Slots[SlotHandle.SlotIndex].BehaviorDefinitions)
    {
        // A slot may also carry other kinds of behavior definition; the cast turns these into null
        // and IsLive drops them.
        auto* Activity = Cast<URZ_SmartObjectActivityDefinition>(Behavior);
        if (IsLive(Activity)) Definitions.Add(Activity);
    }
    return Definitions;
}

TArray<URZ_SmartObjectActivityDefinition*> URZ_SmartObjectComponent::GetActivityDefinitionsByTag(FGameplayTag InActivityTag) const
{
    TArray<URZ_SmartObjectActivityDefinition*> Definitions = GetActivityDefinitions();
    Definitions.RemoveAll([&](const URZ_SmartObjectActivityDefinition* Activity) { return !Activity->GetActivityTag().MatchesTag(InActivityTag); });
    return Definitions;
}

bool URZ_SmartObjectComponent::GetActivityDefinitionsByTagAndSlotHandle(TArray<URZ_SmartObjectActivityDefinition*>& OutArray,
                                                                        FSmartObjectSlotHandle SlotHandle, FGameplayTagContainer InTagContainer) const
{
    OutArray = GetActivityDefinitionsBySlotHandle(SlotHandle);
    // One matching tag in the container is enough; an empty container matches nothing, so the
    // result is then false.
    OutArray.RemoveAll([&](const URZ_SmartObjectActivityDefinition* Activity) { return !Activity->GetActivityTag().MatchesAny(InTagContainer); });
    return !OutArray.IsEmpty();
}

bool URZ_SmartObjectComponent::GetSmartObjectSlotHandles(TArray<FSmartObjectSlotHandle>& OutHandles) const
{
    const USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
    if (!Subsystem) return false;
    Subsystem->GetAllSlots(GetRegisteredHandle(), OutHandles);
    // True tells that a subsystem was there to ask, not that any slot was found; callers look at
    // OutHandles for that.
    return true;
}

FSmartObjectClaimHandle URZ_SmartObjectComponent::MarkSlotAsClaimed(FSmartObjectSlotHandle Slot, AActor* UserActor)
{
    USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
    if (!Subsystem) return FSmartObjectClaimHandle();
    FSmartObjectActorUserData User;
    User.UserActor = UserActor;
    return Subsystem->MarkSlotAsClaimed(Slot, ESmartObjectClaimPriority::Normal, FInstancedStruct::Make(User));
}

bool URZ_SmartObjectComponent::MarkSlotAsFree(FSmartObjectClaimHandle ClaimHandle)
{
    USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
    return Subsystem && Subsystem->MarkSlotAsFree(ClaimHandle);
}

bool URZ_SmartObjectComponent::GetIsOwnerActive()
{
    return ProcessEventWithArgs<bool>(this, TEXT("GetIsOwnerActive"));
}

void URZ_SmartObjectComponent::ActivityContextClaimed(URZ_ActivityContext* InActivityContext)
{
    ProcessEventWithArgs(this, TEXT("ActivityContextClaimed"), InActivityContext);
}

void URZ_SmartObjectComponent::ActivityContextUnclaimed(URZ_ActivityContext* InActivityContext)
{
    ProcessEventWithArgs(this, TEXT("ActivityContextUnclaimed"), InActivityContext);
}

void URZ_SmartObjectComponent::BeginPlay()
{
    Super::BeginPlay();
    // Asked only once: an owner that is inactive at this point gets no debug text later, and
    // ShowDebugHandle stays unset.
    if (!HasAuthority(*this) || !GetIsOwnerActive()) return;
    SetComponentTickEnabled(false);
    IConsoleVariable* Variable = TarnwickDebugCVars::ShowSmartObject.AsVariable();
    ShowDebugHandle = Variable->OnChangedDelegate().AddUObject(this, &URZ_SmartObjectComponent::OnShowDebugChanged);
    // The delegate fires on changes only, so a value set before BeginPlay is applied by hand.
    OnShowDebugChanged(Variable);
}

void URZ_SmartObjectComponent::OnShowDebugChanged(IConsoleVariable* Variable)
{
    bShowDebug = Variable && Variable->GetBool();
    SetComponentTickEnabled(bShowDebug);
}

void URZ_SmartObjectComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (bShowDebug) DrawDebugData();
}

namespace
{
APlayerController* FirstLocalPlayerController(const UWorld& World)
{
    for (APlayerController* Controller : World.GetPlayerControllers())
    {
        if (IsValid(Controller) && Controller->IsLocalController()) return Controller;
    }
    return nullptr;
}
}

void URZ_SmartObjectComponent::DrawDebugData()
{
    UWorld* World = GetWorld();
    URZ_DebugTextInWorldSubsystem* DebugText = URZ_DebugTextInWorldSubsystem::Get(World);
    // A dedicated server has no local player, so there Player is null and nothing is drawn.
    APlayerController* Player = World ? FirstLocalPlayerController(*World) : nullptr;
    const APawn* PlayerPawn = Player ? Player->GetPawn() : nullptr;
    AActor* Owner = GetOwner();
    if (!DebugText || !PlayerPawn || !Owner) return;
    const double MaxDistance = TarnwickDebugCVars::ShowSmartObjectDistance.GetValueOnGameThread();
    // Measured from the owner, not from each context, so the texts of one object appear and vanish
    // together.
    if (FVector::Dist(Owner->GetActorLocation(), PlayerPawn->GetActorLocation()) > MaxDistance) return;
    for (URZ_ActivityContext* Context : ActivityContexts)
    {
        if (!IsLive(Context)) continue;
        const FActivityContextDebugData Data = Context->GetActivityContextDebugData();
        DebugText->AddDebugTextInLocation(Player, Owner, Data.DrawLocation, FString::Join(Data.DebugStrings, "\n"), FColor(255, 255, 0));
    }
}

void URZ_SmartObjectComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    if (ShowDebugHandle.IsValid()) TarnwickDebugCVars::ShowSmartObject.AsVariable()->OnChangedDelegate().Remove(ShowDebugHandle);
    ShowDebugHandle.Reset();
    if (!HasAuthority(*this)) return;
    for (URZ_ActivityContext* Context : ActivityContexts)
    {
        if (!IsLive(Context)) continue;
        // Taken off the replication list first, so that the list does not keep a pointer to a
        // destroyed context.
        RemoveReplicatedSubObject(Context);
        Context->DestroyObject();
    }
    // Emptied, so that a later registration makes the contexts again.
    ActivityContexts.Reset();
    SlotContexts.Reset();
    // RegisterToSubsystem returns at once while this is set.
    bRegisteredToSubsystem = false;
}
