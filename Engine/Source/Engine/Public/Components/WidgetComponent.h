#pragma once

#include "Components/PrimitiveComponent.h"
#include "Templates/SubclassOf.h"

// A component that shows a user-interface widget in the world. Nothing is drawn here: the component
// keeps the render and collision settings a widget in the world is given, so that code setting them
// can be checked.
//
// The rotation flag is recorded only: the component's world transform still composes its relative
// rotation with the parent's.
class UWidgetComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UWidgetComponent, UPrimitiveComponent)

public:
    UWidgetComponent() = default;

    // Whether the rotation is taken in world space instead of relative to the parent.
    void SetUsingAbsoluteRotation(bool bInAbsoluteRotation) { bAbsoluteRotation = bInAbsoluteRotation; }
    bool IsUsingAbsoluteRotation() const { return bAbsoluteRotation; }
    void SetCastShadow(bool bNewCastShadow) { CastShadow = bNewCastShadow; }
    // The class of the user widget the component shows. The widget layer lives above the engine, so
    // the class is kept as any object class; no widget is made from it here.
    void SetWidgetClass(TSubclassOf<UObject> InWidgetClass) { WidgetClass = InWidgetClass; }
    TSubclassOf<UObject> GetWidgetClass() const { return WidgetClass; }

    bool bAbsoluteRotation = false;
    bool CastShadow = true;
    TSubclassOf<UObject> WidgetClass;
};
