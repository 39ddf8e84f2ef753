/*
 * Sets up a widget component that keeps its world rotation when its parent turns, casts no shadow
 * and stays out of collision and overlaps.
 */
#include "HUD/TarnwickBillboardWidgetComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickBillboardWidgetComponent);

UTarnwickBillboardWidgetComponent::UTarnwickBillboardWidgetComponent()
{
    bAbsoluteRotation = true;
}

void UTarnwickBillboardWidgetComponent::BeginPlay()
{
    Super::BeginPlay();
    SetCastShadow(false);
    SetGenerateOverlapEvents(false);
    SetCollisionEnabled(ECollisionEnabled::NoCollision);
}
