/*
 * Implements the ability base class together with the extra costs an ability can carry. Cost
 * checks and charges run the base class first, then walk AdditionalCosts, calling the C++ method
 * of a cost before its script event. Input, tick and target data callbacks reach script overrides
 * by event name through ProcessEventWithArgs. Item-related helpers go through the source object of
 * the current spec, so they need an ability that was granted with an inventory item. Target data
 * binding stores a spec handle, a prediction key and a delegate handle, which EndAbility uses
 * later to unbind.
 */
#include "GAS/TarnwickGameplayAbility.h"

#include "AbilitySystemComponent.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

// The names given to Event are the strings that the methods below pass to ProcessEventWithArgs.
// Renaming one here without changing the matching call breaks the link between the two.
IMPLEMENT_CLASS(UTarnwickGameplayAbility)
    .Property("TickInterval", &ThisClass::TickInterval, CPF_Edit)
    .Property("AbilityInputAction", &ThisClass::AbilityInputAction, CPF_Edit)
    .Property("ActivationPolicy", &ThisClass::ActivationPolicy, CPF_Edit)
    .Property("AdditionalCosts", &ThisClass::AdditionalCosts, CPF_Edit | CPF_InstancedReference)
    .Property("ShouldTick", &ThisClass::ShouldTick, CPF_Edit)
    .Property("ShouldTickWhileInactive", &ThisClass::ShouldTickWhileInactive, CPF_Edit)
    .Property("DisplayName", &ThisClass::DisplayName, CPF_Edit)
    .Property("ShownUITag", &ThisClass::ShownUITag, CPF_Edit)
    .Event("OnInputPressed", &ThisClass::OnInputPressed_Implementation)
    .Event("OnInputReleased", &ThisClass::OnInputReleased_Implementation)
    .Event("OnInputHeld", &ThisClass::OnInputHeld_Implementation)
    .Event("OnInputPressedByTags", &ThisClass::OnInputPressedByTags_Implementation, FUNC_None, {"InInputTagContainer"})
    .Event("OnInputReleasedByTags", &ThisClass::OnInputReleasedByTags_Implementation, FUNC_None, {"InInputTagContainer"})
    .Event("OnInputHeldByTags", &ThisClass::OnInputHeldByTags_Implementation, FUNC_None, {"InInputTagContainer"})
    .Event("ReceiveOnTargetDataReady", &ThisClass::ReceiveOnTargetDataReady_Implementation, FUNC_None, {"GameplayAbilityTargetDataHandle", "GameplayTag"})
    .Event("ReceiveTickAbility", &ThisClass::ReceiveTickAbility_Implementation, FUNC_None, {"DeltaTime"})
    .Function("AddAbilityTrigger", &ThisClass::AddAbilityTrigger, FUNC_BlueprintCallable, {"Tag", "SourceType"})
    .Function("HasAbilityTrigger", &ThisClass::HasAbilityTrigger, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Tag", "SourceType"})
    .Function("AddActivationBlockedTag", &ThisClass::AddActivationBlockedTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("AddActivationOwnedTag", &ThisClass::AddActivationOwnedTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("AddActivationRequiredTag", &ThisClass::AddActivationRequiredTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("AddCancelAbilitiesWithTag", &ThisClass::AddCancelAbilitiesWithTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("AddSourceBlockedTag", &ThisClass::AddSourceBlockedTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("AddSourceRequiredTag", &ThisClass::AddSourceRequiredTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("AddTargetBlockedTag", &ThisClass::AddTargetBlockedTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("AddTargetRequiredTag", &ThisClass::AddTargetRequiredTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("GetAbilityTagsContainer", &ThisClass::GetAbilityTagsContainer, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("GetAbilitySpec", &ThisClass::GetAbilitySpec, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("GetCurrentPredictionKey", &ThisClass::GetCurrentPredictionKey, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("GetIsActive", &ThisClass::GetIsActive, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("GetTickInterval", &ThisClass::GetTickInterval, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("K2_GetInstancingPolicy", &ThisClass::K2_GetInstancingPolicy, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("K2_GetNetExecutionPolicy", &ThisClass::K2_GetNetExecutionPolicy, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("K2_GetReplicationPolicy", &ThisClass::K2_GetReplicationPolicy, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("TryGetAssociatedItem", &ThisClass::TryGetAssociatedItem, FUNC_BlueprintCallable, {})
    .Function("GetStatTagStackCount", &ThisClass::GetStatTagStackCount, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Tag"})
    .Function("AddStatTagStack", &ThisClass::AddStatTagStack, FUNC_BlueprintCallable, {"Tag", "StackCount"})
    .Function("RemoveStatTagStack", &ThisClass::RemoveStatTagStack, FUNC_BlueprintCallable, {"Tag", "StackCount"})
    .Function("BindToAbilityTargetDelegate", &ThisClass::BindToAbilityTargetDelegate, FUNC_BlueprintCallable, {})
    .Function("SendTargetDataToServer", &ThisClass::SendTargetDataToServer, FUNC_BlueprintCallable, {"InData", "InEventTag"})
    .Function("BindToEndAbility", &ThisClass::BindToEndAbility, FUNC_BlueprintCallable, {"Object", "FunctionName"})
    .Function("OnControllerChanged_Response", &ThisClass::OnControllerChanged_Response, FUNC_BlueprintCallable, {"Pawn", "OldController", "NewController"})
    .Function("GetDisplayName", &ThisClass::GetDisplayName, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("FindInputAction", &ThisClass::FindInputAction, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsInputBound", &ThisClass::IsInputBound, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InInputAction"})
    .Event("GetWouldActivateTrigger", &ThisClass::GetWouldActivateTrigger_Implementation, FUNC_BlueprintEvent, {"Tag"});

// ReceiveCheckCost and ReceiveApplyCost are raised by the ability, not by the cost itself, so a
// C++ subclass that overrides CheckCost or ApplyCost does not have to forward to them.
IMPLEMENT_CLASS(URZ_AbilityCost)
    .Abstract()
    .Property("bOnlyApplyCostOnHit", &ThisClass::bOnlyApplyCostOnHit, CPF_Edit)
    .Event("ReceiveCheckCost", &ThisClass::ReceiveCheckCost_Implementation, FUNC_None, {"Ability", "Handle"})
    .Event("ReceiveApplyCost", &ThisClass::ReceiveApplyCost_Implementation, FUNC_None, {"Ability", "Handle"});

IMPLEMENT_CLASS(URZ_AbilityCost_ItemTagStack)
    .Property("Quantity", &ThisClass::Quantity, CPF_Edit)
    .Property("Tag", &ThisClass::Tag, CPF_Edit)
    .Property("FailureTag", &ThisClass::FailureTag, CPF_Edit);

UTarnwickGameplayAbility::UTarnwickGameplayAbility()
{
    // One instance serves each owning actor and is reused, so members such as the target data
    // handle keep their values from one activation to the next until they are reset.
    InstancingPolicy = EGameplayAbilityInstancingPolicy::InstancedPerActor;
}

bool UTarnwickGameplayAbility::GetWouldActivateTrigger(const FAbilityTriggerData& Trigger) const
{
    // The reflected call takes a mutable object, hence the const_cast. Going by name lets a script
    // override decide whether the trigger would activate this ability.
    return ProcessEventWithArgs<bool>(const_cast<UTarnwickGameplayAbility*>(this), TEXT("GetWouldActivateTrigger"), Trigger);
}

UTarnwickAbilitySystemComponent* UTarnwickGameplayAbility::GetTarnwickComponent() const
{
    // Gives null both when there is no component and when it is of another class, so callers test
    // the result once.
    return Cast<UTarnwickAbilitySystemComponent>(GetAbilitySystemComponentFromActorInfo());
}

// ---- Costs.

bool UTarnwickGameplayAbility::CheckCost(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayTagContainer* OptionalRelevantTags) const
{
    // ActorInfo is tested after the base call but before the loop, so the additional costs can
    // rely on it being non-null.
    if (!Super::CheckCost(Handle, ActorInfo, OptionalRelevantTags) || !ActorInfo) return false;
    for (const TObjectPtr<URZ_AbilityCost>& Cost : AdditionalCosts)
    {
        // Empty or destroyed entries in the list are skipped and count as paid.
        if (!IsValid(Cost.Get())) continue;
        // The first cost that refuses ends the check, so later costs add no failure tags of their
        // own.
        if (!Cost->CheckCost(this, Handle, ActorInfo, OptionalRelevantTags)) return false;
        const TReflectedCallResult<bool> Scripted = ProcessEventWithArgs<bool>(Cost.Get(), TEXT("ReceiveCheckCost"), this, Handle);
        // WasCalled separates an event that did not run from one that answered false. Without it,
        // a cost with no answer from script could block the ability.
        if (Scripted.WasCalled() && !Scripted.GetValue()) return false;
    }
    return true;
}

// Decides whether costs marked bOnlyApplyCostOnHit are charged. It answers false without
// authority, so a predicting client leaves those costs to the server. With authority, it looks up
// the target data stored under the spec handle and activation key: data from a client goes through
// ServerJudgesClientHit, while other data counts as a hit when it holds a hit result. With no
// data, a valid key means charged and an invalid key means not charged.
bool UTarnwickGameplayAbility::HasServerHit(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo) const
{
    if (!ActorInfo || !ActorInfo->IsNetAuthority()) return false;
    const UTarnwickAbilitySystemComponent* Component = Cast<UTarnwickAbilitySystemComponent>(ActorInfo->AbilitySystemComponent.Get());
    if (!Component) return false;
    const FPredictionKey Key = ActivationInfo.GetActivationPredictionKey();
    const FGameplayAbilityTargetDataHandle* Data = Component->GetReplicatedTargetData(Handle, Key);
    // An activation a client started without sending data has nothing the server could check: it
    // is charged.
    if (!Data) return Key.IsValidKey();
    // What a client sent is its claim: the server judges it.
    if (Component->IsReplicatedTargetDataFromClient(Handle, Key)) return ServerJudgesClientHit(*Data);
    return Data->HasHitResult();
}

void UTarnwickGameplayAbility::ApplyCost(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo) const
{
    Super::ApplyCost(Handle, ActorInfo, ActivationInfo);
    // Left unset until the first on-hit cost needs it, then shared by the rest. The hit is judged
    // at most once per call, and all on-hit costs get the same answer.
    TOptional<bool> bHit;
    for (const TObjectPtr<URZ_AbilityCost>& Cost : AdditionalCosts)
    {
        if (!IsValid(Cost.Get())) continue;
        if (Cost->bOnlyApplyCostOnHit)
        {
            if (!bHit.IsSet()) bHit = HasServerHit(Handle, ActorInfo, ActivationInfo);
            if (!bHit.GetValue()) continue;
        }
        // Unlike in CheckCost, a null ActorInfo does not stop the base call. It only keeps the
        // additional costs from being applied.
        if (!ActorInfo) continue;
        Cost->ApplyCost(this, Handle, ActorInfo, ActivationInfo);
        ProcessEventWithArgs(Cost.Get(), TEXT("ReceiveApplyCost"), this, Handle);
    }
}

URZ_AbilityCost_ItemTagStack::URZ_AbilityCost_ItemTagStack()
{
    // The default reason reported when the item has too few stacks. It is an editable property, so
    // a cost can report another tag.
    FailureTag = TarnwickGameplayTags::Ability_ActivateFail_Cost;
}

// Turns the level-scaled Quantity into whole stacks by dropping the fraction: 2.75 at the current
// level needs 2 stacks, and 0.9 needs none. Without an ability, level 1 is used. CheckCost and
// ApplyCost both call this, so the amount tested and the amount removed agree as long as the level
// does not change between them.
int32 URZ_AbilityCost_ItemTagStack::GetStacksNeeded(const UTarnwickGameplayAbility* Ability) const
{
    const float Level = Ability ? float(Ability->GetAbilityLevel()) : 1.0f;
    return int32(std::trunc(Quantity.GetValueAtLevel(Level)));
}

bool URZ_AbilityCost_ItemTagStack::CheckCost(const UTarnwickGameplayAbility* Ability, FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*,
                                            FGameplayTagContainer* OptionalRelevantTags) const
{
    // An ability without an associated item cannot pay, even when the needed quantity is zero.
    // That refusal adds no FailureTag; only a shortage of stacks does.
    const URZ_InventoryItemInstance* Item = IsValid(Ability) ? Ability->TryGetAssociatedItem() : nullptr;
    if (!Item) return false;
    // Having exactly the needed count passes: 3 stacks cover a cost of 3.
    const bool bPasses = Item->GetStatTagStackCount(Tag) >= float(GetStacksNeeded(Ability));
    if (!bPasses && OptionalRelevantTags && FailureTag.IsValid()) OptionalRelevantTags->AddTag(FailureTag);
    return bPasses;
}

void URZ_AbilityCost_ItemTagStack::ApplyCost(const UTarnwickGameplayAbility* Ability, FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo* ActorInfo,
                                            FGameplayAbilityActivationInfo) const
{
    // Stacks are removed on the authority only. A client that predicts the ability passes through
    // here without touching the item.
    if (!ActorInfo || !ActorInfo->IsNetAuthority() || !IsValid(Ability)) return;
    if (URZ_InventoryItemInstance* Item = Ability->TryGetAssociatedItem())
    {
        Item->RemoveStatTagStack(Tag, float(GetStacksNeeded(Ability)));
    }
}

// ---- Input.

void UTarnwickGameplayAbility::InputPressed(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*, FGameplayAbilityActivationInfo)
{
    // Raised by name rather than called directly, so that an override in a script class runs. The
    // release, hold and by-tag variants below work the same way.
    ProcessEventWithArgs(this, TEXT("OnInputPressed"));
}

void UTarnwickGameplayAbility::InputReleased(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*, FGameplayAbilityActivationInfo)
{
    ProcessEventWithArgs(this, TEXT("OnInputReleased"));
}

void UTarnwickGameplayAbility::InputHeld(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*, FGameplayAbilityActivationInfo)
{
    ProcessEventWithArgs(this, TEXT("OnInputHeld"));
}

void UTarnwickGameplayAbility::OnInputPressedByTags(const FGameplayTagContainer& Tags)
{
    ProcessEventWithArgs(this, TEXT("OnInputPressedByTags"), Tags);
}

void UTarnwickGameplayAbility::OnInputReleasedByTags(const FGameplayTagContainer& Tags)
{
    ProcessEventWithArgs(this, TEXT("OnInputReleasedByTags"), Tags);
}

void UTarnwickGameplayAbility::OnInputHeldByTags(const FGameplayTagContainer& Tags)
{
    ProcessEventWithArgs(this, TEXT("OnInputHeldByTags"), Tags);
}

// Files a binding handle under the input tag of its action. One tag can hold several records, and
// recording the same pair twice stores it twice. CollectInputBindings gives the handles back,
// while IsInputBound and FindInputAction read the actions.
void UTarnwickGameplayAbility::RecordInputBinding(const URZ_AbilityInputAction* Action, int32 BindingHandle)
{
    if (!IsValid(Action))
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("Trying to add an input action bind handle with an invalid tag"));
        return;
    }
    InputBindings.FindOrAdd(Action->InputTag).Add(FInputBindingRecord{Action, BindingHandle});
}

// Returns the handles stored under one tag, or all handles when Tag is null. The tag must be
// equal, so a parent tag does not collect the bindings of its children. The records stay in place;
// collecting does not unbind anything.
TArray<int32> UTarnwickGameplayAbility::CollectInputBindings(const FGameplayTag* Tag) const
{
    TArray<int32> Handles;
    for (const auto& [BoundTag, Records] : InputBindings)
    {
        if (Tag && BoundTag != *Tag) continue;
        for (const FInputBindingRecord& Record : Records) Handles.Add(Record.Handle);
    }
    return Handles;
}

bool UTarnwickGameplayAbility::IsInputBound(const URZ_AbilityInputAction* InInputAction) const
{
    if (!IsValid(InInputAction)) return false;
    // The tag only narrows the search. Two actions may share a tag, so the action pointer itself
    // must match as well.
    const TArray<FInputBindingRecord>* Records = InputBindings.Find(InInputAction->InputTag);
    return Records && Records->ContainsByPredicate([InInputAction](const FInputBindingRecord& Record) { return Record.Action.Get() == InInputAction; });
}

// Finds the input action that leads to this ability by trying sources in a fixed order: the
// dynamic tags of the current spec, then recorded bindings, then triggers. The first hit wins, so
// a tag on the spec takes precedence over a recorded binding. Null means that there is no
// component or that no source led to an action.
const URZ_AbilityInputAction* UTarnwickGameplayAbility::FindInputAction() const
{
    const UTarnwickAbilitySystemComponent* Component = GetTarnwickComponent();
    if (!Component) return nullptr;
    // A missing spec only skips this source; bindings and triggers are still searched.
    if (const FGameplayAbilitySpec* Spec = GetCurrentAbilitySpec())
    {
        for (const FGameplayTag& Tag : Spec->DynamicAbilityTags)
        {
            if (const URZ_AbilityInputAction* Found = Component->FindInputActionFromTag(Tag)) return Found;
        }
    }
    for (const auto& [Tag, Records] : InputBindings)
    {
        for (const FInputBindingRecord& Record : Records)
        {
            // A recorded action may no longer exist. When none of the records under a tag yields
            // one, the tag is looked up in the component instead.
            if (const URZ_AbilityInputAction* Alive = Record.Action.Get()) return Alive;
        }
        if (const URZ_AbilityInputAction* Found = Component->FindInputActionFromTag(Tag)) return Found;
    }
    for (const FAbilityTriggerData& Trigger : AbilityTriggers)
    {
        if (!Trigger.TriggerTag.IsValid()) continue;
        if (const URZ_AbilityInputAction* Found = Component->FindInputActionFromTag(Trigger.TriggerTag)) return Found;
        // The trigger tag has no input of its own, so look for another ability that would set this
        // trigger off. The input of that ability is then the one that indirectly starts this one.
        for (const FGameplayAbilitySpec& Other : Component->GetActivatableAbilities())
        {
            // The live instance is preferred because it holds state such as recorded bindings; the
            // ability object on the spec is the fallback.
            const UGameplayAbility* Candidate = Other.GetPrimaryInstance() ? Other.GetPrimaryInstance() : Other.Ability.Get();
            const UTarnwickGameplayAbility* Ability = Cast<UTarnwickGameplayAbility>(Candidate);
            // Skipping this ability keeps the search from calling itself straight away when it
            // would activate its own trigger.
            if (!IsValid(Ability) || Ability == this || !Ability->GetWouldActivateTrigger(Trigger)) continue;
            if (const URZ_AbilityInputAction* Found = Ability->FindInputAction()) return Found;
        }
    }
    return nullptr;
}

// ---- Granting, ending, ticking.

void UTarnwickGameplayAbility::OnGiveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec)
{
    Super::OnGiveAbility(ActorInfo, Spec);
}

void UTarnwickGameplayAbility::OnRemoveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec)
{
    Super::OnRemoveAbility(ActorInfo, Spec);
}

void UTarnwickGameplayAbility::EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                                          bool bReplicateEndAbility, bool bWasCancelled)
{
    // Asked before the base call, because ending the ability changes the state that this check
    // reads. Asked afterwards, a proper end could look invalid and the broadcast would be lost.
    const bool bValid = IsEndAbilityValid(Handle, ActorInfo);
    Super::EndAbility(Handle, ActorInfo, ActivationInfo, bReplicateEndAbility, bWasCancelled);
    if (bValid) OnPostGameplayAbilityEnded.Broadcast(this);
    UAbilitySystemComponent* Component = GetAbilitySystemComponentFromActorInfo();
    if (Component && TargetDataDelegateHandle.IsValid())
    {
        // Uses the handle and key saved at binding time, not the current ones, because the
        // delegate is looked up by that pair. A different pair would find another delegate and
        // leave the callback bound.
        Component->AbilityTargetDataSetDelegate(TargetDataSpecHandle, TargetDataKey).Remove(TargetDataDelegateHandle);
        TargetDataDelegateHandle.Reset();
    }
}

void UTarnwickGameplayAbility::TickAbility(float DeltaTime)
{
    ProcessEventWithArgs(this, TEXT("ReceiveTickAbility"), DeltaTime);
}

// ---- Item and triggers.

URZ_InventoryItemInstance* UTarnwickGameplayAbility::TryGetAssociatedItem() const
{
    // The item is the source object of the spec, so whoever grants the ability must pass it there.
    // Without one, each call logs a warning and returns null; the stack helpers below then read 0
    // or do nothing.
    const FGameplayAbilitySpec* Spec = GetCurrentAbilitySpec();
    URZ_InventoryItemInstance* Item = Spec ? Cast<URZ_InventoryItemInstance>(Spec->GetSourceObject()) : nullptr;
    if (IsValid(Item)) return Item;
    UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("Trying to get associated item from ability %s but source object is not an inventory item instance"), *GetName());
    return nullptr;
}

float UTarnwickGameplayAbility::GetStatTagStackCount(FGameplayTag Tag) const
{
    const URZ_InventoryItemInstance* Item = TryGetAssociatedItem();
    return Item ? Item->GetStatTagStackCount(Tag) : 0.0f;
}

void UTarnwickGameplayAbility::AddStatTagStack(FGameplayTag Tag, float StackCount)
{
    if (URZ_InventoryItemInstance* Item = TryGetAssociatedItem()) Item->AddStatTagStack(Tag, StackCount);
}

void UTarnwickGameplayAbility::RemoveStatTagStack(FGameplayTag Tag, float StackCount)
{
    if (URZ_InventoryItemInstance* Item = TryGetAssociatedItem()) Item->RemoveStatTagStack(Tag, StackCount);
}

void UTarnwickGameplayAbility::AddAbilityTrigger(FGameplayTag Tag, EGameplayAbilityTriggerSource SourceType)
{
    AbilityTriggers.Add(FAbilityTriggerData{Tag, SourceType});
}

bool UTarnwickGameplayAbility::HasAbilityTrigger(FGameplayTag Tag, EGameplayAbilityTriggerSource SourceType) const
{
    // Tag and source must both match, and the tag must be equal: a trigger on a parent tag does
    // not count.
    return AbilityTriggers.ContainsByPredicate([&](const FAbilityTriggerData& Entry) { return Entry.TriggerTag == Tag && Entry.TriggerSource == SourceType; });
}

// Activates an OnSpawn ability once its pawn has a controller. A null NewController means that the
// pawn was only released, so nothing starts. Only the machine that controls the pawn locally makes
// the attempt, which keeps server and client from both starting it.
void UTarnwickGameplayAbility::OnControllerChanged_Response(APawn*, AController*, AController* NewController)
{
    const FGameplayAbilitySpec* Spec = GetCurrentAbilitySpec();
    const FGameplayAbilityActorInfo* ActorInfo = GetCurrentActorInfo();
    if (!IsValid(NewController) || !Spec || ActivationPolicy != ETarnwickAbilityActivationPolicy::OnSpawn || !ActorInfo || !ActorInfo->IsLocallyControlled())
    {
        return;
    }
    // The second argument allows remote activation, so an ability that has to run on the server
    // can still be requested from the client.
    if (UAbilitySystemComponent* Component = GetAbilitySystemComponentFromActorInfo()) Component->TryActivateAbility(Spec->Handle, true);
}

// Returns a copy of the spec. Changing it does not affect the spec held by the component, and the
// result is unset when there is no current spec.
TOptional<FGameplayAbilitySpec> UTarnwickGameplayAbility::GetAbilitySpec() const
{
    const FGameplayAbilitySpec* Spec = GetCurrentAbilitySpec();
    return Spec ? TOptional<FGameplayAbilitySpec>(*Spec) : TOptional<FGameplayAbilitySpec>();
}

void UTarnwickGameplayAbility::BindToEndAbility(UObject* Object, FName FunctionName)
{
    if (!IsValid(Object)) return;
    // Held weakly, so that the binding does not keep the listener alive. Once the object is gone,
    // the callback does nothing.
    TWeakObjectPtr<UObject> WeakObject(Object);
    OnGameplayAbilityEnded.AddLambda([WeakObject, FunctionName](UGameplayAbility* Ability) {
        if (UObject* Alive = WeakObject.Get()) ProcessEventWithArgs(Alive, FunctionName, Ability);
    });
}

// ---- Target data.

void UTarnwickGameplayAbility::BindToAbilityTargetDelegate()
{
    UAbilitySystemComponent* Component = GetAbilitySystemComponentFromActorInfo();
    if (!Component) return;
    // The spec handle and key are stored because EndAbility needs the same pair to find this
    // delegate again.
    TargetDataSpecHandle = CurrentSpecHandle;
    TargetDataKey = CurrentActivationInfo.GetActivationPredictionKey();
    TargetDataDelegateHandle = Component->AbilityTargetDataSetDelegate(TargetDataSpecHandle, TargetDataKey)
                                   .AddUObject(this, &UTarnwickGameplayAbility::HandleTargetData);
}

// Receives target data both from the bound delegate and from SendTargetDataToServer. It forwards
// the data to the server when needed, consumes the stored copy and then raises the script event.
void UTarnwickGameplayAbility::HandleTargetData(const FGameplayAbilityTargetDataHandle& InData, FGameplayTag ApplicationTag)
{
    UAbilitySystemComponent* Component = GetAbilitySystemComponentFromActorInfo();
    if (!Component) return;
    const FPredictionKey Key = CurrentActivationInfo.GetActivationPredictionKey();
    if (!Component->FindAbilitySpecFromHandle(CurrentSpecHandle))
    {
        // The ability is no longer granted, so the data is discarded instead of staying stored for
        // this handle and key.
        Component->ConsumeClientReplicatedTargetData(CurrentSpecHandle, Key);
        return;
    }
    const FPredictionKey PreviousWindow = Component->ScopedPredictionKey;
    // Copied because InData is a reference that may point into the stored data. That data is
    // consumed below, before the script event reads it.
    const FGameplayAbilityTargetDataHandle Data = InData;
    // Only a client that controls the pawn and lacks authority has to send. A listen server host
    // or a standalone game already is the authority.
    if (CurrentActorInfo && CurrentActorInfo->IsLocallyControlled() && !CurrentActorInfo->IsNetAuthority())
    {
        Component->CallServerSetReplicatedTargetData(CurrentSpecHandle, Key, Data, ApplicationTag, Component->ScopedPredictionKey);
    }
    // Consumed before the event is raised, so that the same data is not delivered a second time.
    Component->ConsumeClientReplicatedTargetData(CurrentSpecHandle, Key);
    ProcessEventWithArgs(this, TEXT("ReceiveOnTargetDataReady"), Data, ApplicationTag);
    // Script code may have changed the prediction key during the event; restoring it keeps that
    // change from leaking to the caller.
    Component->ScopedPredictionKey = PreviousWindow;
}

void UTarnwickGameplayAbility::SendTargetDataToServer(const FGameplayAbilityTargetDataHandle& InData, FGameplayTag InEventTag)
{
    UAbilitySystemComponent* Component = GetAbilitySystemComponentFromActorInfo();
    if (!Component) return;
    const FPredictionKey PreviousWindow = Component->ScopedPredictionKey;
    // Puts the activation key in scope, so that HandleTargetData passes it to the server call as
    // the current prediction key. The previous key returns afterwards.
    Component->ScopedPredictionKey = CurrentActivationInfo.GetActivationPredictionKey();
    HandleTargetData(InData, InEventTag);
    Component->ScopedPredictionKey = PreviousWindow;
}
