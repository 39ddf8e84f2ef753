#pragma once

#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UInputAction;
class ULocalPlayer;

// An action a screen offers while it is active (shown in action bars): its name for the player, the
// local player it belongs to, and the action that triggers it (an Enhanced Input action or a row of
// the input action tables).
struct FUIActionBinding
{
    FName ActionName;
    FText ActionDisplayName;
    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    TWeakObjectPtr<const UInputAction> InputAction;
    FDataTableRowHandle LegacyActionTableRow;
};

// A reference to a binding that its owner keeps alive; it goes stale when the owner lets go.
struct FUIActionBindingHandle
{
    FUIActionBindingHandle() = default;
    explicit FUIActionBindingHandle(const TSharedPtr<FUIActionBinding>& InBinding) : Binding(InBinding) {}

    bool IsValid() const { return !Binding.expired(); }
    // The binding while its owner keeps it, else null.
    TSharedPtr<FUIActionBinding> FindBinding() const { return Binding.lock(); }
    void Reset() { Binding.reset(); }

private:
    TWeakPtr<FUIActionBinding> Binding;
};
