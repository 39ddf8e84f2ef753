#include "EnhancedPlayerInput.h"

#include "EnhancedInputComponent.h"
#include "InputMappingContext.h"
#include "InputModifiers.h"
#include "InputTriggers.h"
#include "UObject/GCObject.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UEnhancedPlayerInput);

namespace
{
// Axis by axis, the value farther from zero.
FVector TakeFarthestFromZero(const FVector& A, const FVector& B)
{
    auto Pick = [](double X, double Y) { return std::fabs(Y) > std::fabs(X) ? Y : X; };
    return FVector(Pick(A.X, B.X), Pick(A.Y, B.Y), Pick(A.Z, B.Z));
}

FInputActionValue ApplyModifiers(const UEnhancedPlayerInput* Input, const TArray<TObjectPtr<UInputModifier>>& Modifiers, FInputActionValue Value,
                                 float DeltaTime)
{
    for (const TObjectPtr<UInputModifier>& Modifier : Modifiers)
    {
        if (Modifier)
        {
            Value = Modifier->ModifyRaw(Input, Value, DeltaTime);
        }
    }
    return Value;
}
}

void UEnhancedPlayerInput::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UEnhancedPlayerInput* This = static_cast<UEnhancedPlayerInput*>(InThis);
    for (auto& Entry : This->Injected)
    {
        Collector.AddReferencedObjects(Entry.Value.Modifiers, This);
        Collector.AddReferencedObjects(Entry.Value.Triggers, This);
    }
    Super::AddReferencedObjects(InThis, Collector);
}

void UEnhancedPlayerInput::InputKey(const FKey& Key, const FVector& RawValue)
{
    if (!Key.IsValid())
    {
        return;
    }
    if (RawValue.IsNearlyZero())
    {
        KeyValues.Remove(Key);
    }
    else
    {
        KeyValues.Add(Key, RawValue);
    }
}

FVector UEnhancedPlayerInput::GetRawKeyValue(const FKey& Key) const
{
    const FVector* Found = KeyValues.Find(Key);
    return Found ? *Found : FVector::ZeroVector;
}

void UEnhancedPlayerInput::InjectInputForAction(const UInputAction* Action, const FInputActionValue& RawValue, const TArray<UInputModifier*>& Modifiers,
                                                const TArray<UInputTrigger*>& Triggers)
{
    if (!Action)
    {
        return;
    }
    FInjected Entry;
    Entry.Value = RawValue;
    for (UInputModifier* Modifier : Modifiers) Entry.Modifiers.Add(Modifier);
    for (UInputTrigger* Trigger : Triggers) Entry.Triggers.Add(Trigger);
    for (auto& Existing : Injected)
    {
        if (Existing.Key.Get() == Action)
        {
            // Two injections for one pass: axis by axis, the one farther from zero.
            Existing.Value.Value.Value = TakeFarthestFromZero(Existing.Value.Value.Value, RawValue.Value);
            Existing.Value.Modifiers.Append(Entry.Modifiers);
            Existing.Value.Triggers.Append(Entry.Triggers);
            return;
        }
    }
    Injected.Emplace(TWeakObjectPtr<const UInputAction>(Action), MoveTemp(Entry));
}

void UEnhancedPlayerInput::SetMappingContext(const UInputMappingContext* Context, int32 Priority)
{
    if (!Context)
    {
        return;
    }
    for (FAppliedContext& Applied : AppliedContexts)
    {
        if (Applied.Context.Get() == Context)
        {
            Applied.Priority = Priority;
            return;
        }
    }
    AppliedContexts.Add(FAppliedContext{Context, Priority, NextContextOrder++});
}

bool UEnhancedPlayerInput::RemoveMappingContext(const UInputMappingContext* Context)
{
    return AppliedContexts.RemoveAll([Context](const FAppliedContext& A) { return A.Context.Get() == Context; }) > 0;
}

TArray<const UInputMappingContext*> UEnhancedPlayerInput::GetAppliedMappingContexts() const
{
    TArray<const FAppliedContext*> Sorted;
    for (const FAppliedContext& Applied : AppliedContexts)
    {
        if (Applied.Context.IsValid()) Sorted.Add(&Applied);
    }
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const FAppliedContext* A, const FAppliedContext* B) {
        return A->Priority != B->Priority ? A->Priority > B->Priority : A->Order < B->Order;
    });
    TArray<const UInputMappingContext*> Result;
    for (const FAppliedContext* Applied : Sorted) Result.Add(Applied->Context.Get());
    return Result;
}

TOptional<int32> UEnhancedPlayerInput::GetMappingContextPriority(const UInputMappingContext* Context) const
{
    for (const FAppliedContext& Applied : AppliedContexts)
    {
        if (Context && Applied.Context.Get() == Context)
        {
            return Applied.Priority;
        }
    }
    return {};
}

UEnhancedPlayerInput::FActionState& UEnhancedPlayerInput::FindOrAddState(const UInputAction* Action)
{
    for (FActionState& State : ActionStates)
    {
        if (State.Action.Get() == Action)
        {
            return State;
        }
    }
    FActionState& State = ActionStates.AddDefaulted_GetRef();
    State.Action = Action;
    return State;
}

ETriggerState UEnhancedPlayerInput::EvaluateTriggers(const UEnhancedPlayerInput* Self, const TArray<TObjectPtr<UInputTrigger>>& Triggers,
                                                     const FInputActionValue& Value, float DeltaTime)
{
    bool bAnyTrigger = false;
    ETriggerState Result = ETriggerState::None;
    for (const TObjectPtr<UInputTrigger>& Trigger : Triggers)
    {
        if (!Trigger) continue;
        bAnyTrigger = true;
        Result = std::max(Result, Trigger->UpdateState(Self, Value, DeltaTime));
    }
    if (!bAnyTrigger)
    {
        return Value.IsNonZero() ? ETriggerState::Triggered : ETriggerState::None;
    }
    return Result;
}

void UEnhancedPlayerInput::ProcessInputStack(const TArray<UEnhancedInputComponent*>& InputStack, float DeltaTime)
{
    // Contexts by priority, highest first; equal priorities in the order they were added.
    AppliedContexts.RemoveAll([](const FAppliedContext& A) { return !A.Context.IsValid(); });
    TArray<const FAppliedContext*> Ordered;
    for (const FAppliedContext& Applied : AppliedContexts) Ordered.Add(&Applied);
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const FAppliedContext* L, const FAppliedContext* R) {
        return L->Priority != R->Priority ? L->Priority > R->Priority : L->Order < R->Order;
    });

    // The raw value of each action this pass, before its own modifiers.
    struct FGathered
    {
        const UInputAction* Action = nullptr;
        FVector Value = FVector::ZeroVector;
        const FInjected* Injection = nullptr;
    };
    TArray<FGathered> Gathered;
    auto GatherFor = [&Gathered](const UInputAction* Action) -> FGathered& {
        for (FGathered& G : Gathered)
        {
            if (G.Action == Action) return G;
        }
        FGathered& G = Gathered.AddDefaulted_GetRef();
        G.Action = Action;
        return G;
    };

    TSet<FKey> ConsumedKeys;
    for (const FAppliedContext* Applied : Ordered)
    {
        const UInputMappingContext* Context = Applied->Context.Get();
        TArray<FKey> ConsumedHere;
        for (const FEnhancedActionKeyMapping& Mapping : Context->Mappings)
        {
            const UInputAction* Action = Mapping.Action.Get();
            if (!Action || ConsumedKeys.Contains(Mapping.Key))
            {
                continue;
            }
            FGathered& G = GatherFor(Action);
            const FVector Raw = GetRawKeyValue(Mapping.Key);
            if (!Raw.IsNearlyZero())
            {
                const FInputActionValue Modified =
                    ApplyModifiers(this, Mapping.Modifiers, FInputActionValue(EInputActionValueType::Axis3D, Raw), DeltaTime);
                G.Value = TakeFarthestFromZero(G.Value, Modified.Value);
            }
            if (Action->bConsumeInput)
            {
                ConsumedHere.Add(Mapping.Key);
            }
        }
        for (const FKey& Key : ConsumedHere) ConsumedKeys.Add(Key);
    }
    for (const auto& Entry : Injected)
    {
        if (const UInputAction* Action = Entry.Key.Get())
        {
            FGathered& G = GatherFor(Action);
            FInputActionValue Value = ApplyModifiers(this, Entry.Value.Modifiers, Entry.Value.Value, DeltaTime);
            G.Value = TakeFarthestFromZero(G.Value, Value.Value);
            G.Injection = &Entry.Value;
        }
    }

    // States and events; actions no longer evaluated go back to None (completing or canceling).
    for (FActionState& State : ActionStates) State.bEvaluated = false;
    for (const FGathered& G : Gathered)
    {
        FActionState& State = FindOrAddState(G.Action);
        const FInputActionValue Value = ApplyModifiers(this, G.Action->Modifiers, FInputActionValue(G.Action->ValueType, G.Value), DeltaTime);
        const TArray<TObjectPtr<UInputTrigger>>& Triggers =
            G.Injection && G.Injection->Triggers.Num() > 0 ? G.Injection->Triggers : G.Action->Triggers;
        const ETriggerState NewState = EvaluateTriggers(this, Triggers, FInputActionValue(G.Action->ValueType, Value.Value), DeltaTime);
        const ETriggerEvent Event = GetTriggerEventFromStates(State.State, NewState);
        FInputActionInstance& Instance = State.Instance;
        Instance.SourceAction = G.Action;
        Instance.Value = FInputActionValue(G.Action->ValueType, Value.Value);
        Instance.TriggerEvent = Event;
        if (NewState == ETriggerState::None)
        {
            Instance.ElapsedTime = 0.0f;
            Instance.TriggeredTime = 0.0f;
        }
        else
        {
            Instance.ElapsedTime += DeltaTime;
            if (NewState == ETriggerState::Triggered) Instance.TriggeredTime += DeltaTime;
        }
        State.State = NewState;
        State.bEvaluated = true;
    }
    for (FActionState& State : ActionStates)
    {
        if (State.bEvaluated || !State.Action.IsValid())
        {
            continue;
        }
        for (const TObjectPtr<UInputTrigger>& Trigger : State.Action->Triggers)
        {
            if (Trigger) Trigger->Reset();
        }
        const ETriggerEvent Event = GetTriggerEventFromStates(State.State, ETriggerState::None);
        State.Instance.Value = FInputActionValue(State.Action->ValueType, FVector::ZeroVector);
        State.Instance.TriggerEvent = Event;
        State.Instance.ElapsedTime = 0.0f;
        State.Instance.TriggeredTime = 0.0f;
        State.State = ETriggerState::None;
        // An action that just left every context still tells its bindings it completed or canceled.
        State.bEvaluated = Event != ETriggerEvent::None;
    }
    Injected.Reset();
    ActionStates.RemoveAll([](const FActionState& S) { return !S.Action.IsValid(); });

    // Bindings, in stack order; what a handler adds or removes takes effect from the next binding on.
    for (UEnhancedInputComponent* Component : InputStack)
    {
        if (!IsValid(Component))
        {
            continue;
        }
        TArray<uint32> Handles;
        for (const TUniquePtr<FEnhancedInputActionEventBinding>& Binding : Component->GetActionEventBindings()) Handles.Add(Binding->GetHandle());
        for (uint32 Handle : Handles)
        {
            const FEnhancedInputActionEventBinding* Binding = nullptr;
            for (const TUniquePtr<FEnhancedInputActionEventBinding>& B : Component->GetActionEventBindings())
            {
                if (B->GetHandle() == Handle) Binding = B.get();
            }
            if (!Binding) continue;
            const FInputActionInstance* Instance = FindActionInstanceData(Binding->GetAction());
            if (!Instance) continue;
            const ETriggerEvent Bound = Binding->GetTriggerEvent();
            const bool bFires = Bound == ETriggerEvent::None ? Instance->TriggerEvent == ETriggerEvent::None : !!(Instance->TriggerEvent & Bound);
            if (bFires)
            {
                const FInputActionInstance Copy = *Instance;
                Binding->Execute(Copy);
            }
        }
    }
}

const FInputActionInstance* UEnhancedPlayerInput::FindActionInstanceData(const UInputAction* Action) const
{
    for (const FActionState& State : ActionStates)
    {
        if (Action && State.Action.Get() == Action && State.bEvaluated)
        {
            return &State.Instance;
        }
    }
    return nullptr;
}

FInputActionValue UEnhancedPlayerInput::GetActionValue(const UInputAction* Action) const
{
    const FInputActionInstance* Instance = FindActionInstanceData(Action);
    return Instance ? Instance->Value : FInputActionValue(Action ? Action->ValueType : EInputActionValueType::Boolean, FVector::ZeroVector);
}

ETriggerEvent UEnhancedPlayerInput::GetLastTriggerEvent(const UInputAction* Action) const
{
    const FInputActionInstance* Instance = FindActionInstanceData(Action);
    return Instance ? Instance->TriggerEvent : ETriggerEvent::None;
}

ETriggerState UEnhancedPlayerInput::GetLastTriggerState(const UInputAction* Action) const
{
    for (const FActionState& State : ActionStates)
    {
        if (Action && State.Action.Get() == Action)
        {
            return State.State;
        }
    }
    return ETriggerState::None;
}
