#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"

// A component that rides on a widget and follows its lifecycle.
class UUIComponent : public UObject
{
    DECLARE_CLASS(UUIComponent, UObject)

public:
    UUIComponent() = default;

    // The widget the component is attached to (its outer), or null.
    UWidget* GetOwner() const { return Cast<UWidget>(GetOuter()); }

    virtual void Initialize() {}
    virtual void PreConstruct(bool bIsDesignTime) {}
    virtual void Construct() {}
    virtual void Destruct() {}
};
