#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "InputAction.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

#include <type_traits>

// One binding of an action's trigger event to a handler. The handler is called with the action's
// value, with the whole instance, or with nothing, as it was bound; a handler bound to an object
// is skipped once that object is gone.
class FEnhancedInputActionEventBinding
{
public:
    FEnhancedInputActionEventBinding(const UInputAction* InAction, ETriggerEvent InEvent, uint32 InHandle)
        : Action(InAction), TriggerEvent(InEvent), Handle(InHandle)
    {
    }

    const UInputAction* GetAction() const { return Action.Get(); }
    ETriggerEvent GetTriggerEvent() const { return TriggerEvent; }
    uint32 GetHandle() const { return Handle; }

    // Runs the handler (when its object still lives).
    void Execute(const FInputActionInstance& Instance) const;
    bool IsBoundToObject(const UObject* Object) const { return bHasObject && BoundObject.Get() == Object; }

private:
    friend class UEnhancedInputComponent;

    TWeakObjectPtr<const UInputAction> Action;
    ETriggerEvent TriggerEvent = ETriggerEvent::None;
    uint32 Handle = 0;
    TWeakObjectPtr<UObject> BoundObject;
    bool bHasObject = false;
    TFunction<void(const FInputActionInstance&)> Handler;
};

// The handle BindAction returns, to remove that binding later.
struct FInputBindingHandle
{
    uint32 Handle = 0;
    uint32 GetHandle() const { return Handle; }
};

// The input component of a pawn or controller: its bindings run when the local player's input pass
// reaches it (see UEnhancedInputLocalPlayerSubsystem::PushInputComponent).
class UEnhancedInputComponent : public UActorComponent
{
    DECLARE_CLASS(UEnhancedInputComponent, UActorComponent)

public:
    // Binds a member function of an object: void(), void(const FInputActionValue&) or
    // void(const FInputActionInstance&).
    template <typename TObject, typename TMethod>
    FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, TObject* Object, TMethod Method)
    {
        FEnhancedInputActionEventBinding& Binding = AddBinding(Action, TriggerEvent);
        Binding.BoundObject = Object;
        Binding.bHasObject = true;
        Binding.Handler = [Object, Method](const FInputActionInstance& Instance) { InvokeMember(Object, Method, Instance); };
        return Binding;
    }
    // Binds a callable: void(), void(const FInputActionValue&) or void(const FInputActionInstance&).
    template <typename TCallable>
    FEnhancedInputActionEventBinding& BindActionLambda(const UInputAction* Action, ETriggerEvent TriggerEvent, TCallable&& Callable)
    {
        FEnhancedInputActionEventBinding& Binding = AddBinding(Action, TriggerEvent);
        Binding.Handler = [Fn = std::forward<TCallable>(Callable)](const FInputActionInstance& Instance) mutable {
            if constexpr (std::is_invocable_v<TCallable&, const FInputActionInstance&>) Fn(Instance);
            else if constexpr (std::is_invocable_v<TCallable&, const FInputActionValue&>) Fn(Instance.GetValue());
            else Fn();
        };
        return Binding;
    }

    bool RemoveBindingByHandle(uint32 Handle);
    // Removes every binding whose handler belongs to that object.
    void ClearBindingsForObject(const UObject* Object);
    void ClearActionEventBindings() { Bindings.Reset(); }
    const TArray<TUniquePtr<FEnhancedInputActionEventBinding>>& GetActionEventBindings() const { return Bindings; }
    bool HasBindings() const { return Bindings.Num() > 0; }

private:
    FEnhancedInputActionEventBinding& AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent);

    template <typename TObject, typename TMethod>
    static void InvokeMember(TObject* Object, TMethod Method, const FInputActionInstance& Instance)
    {
        if constexpr (std::is_invocable_v<TMethod, TObject*, const FInputActionInstance&>) (Object->*Method)(Instance);
        else if constexpr (std::is_invocable_v<TMethod, TObject*, const FInputActionValue&>) (Object->*Method)(Instance.GetValue());
        else (Object->*Method)();
    }

    TArray<TUniquePtr<FEnhancedInputActionEventBinding>> Bindings;
    uint32 NextHandle = 1;
};
