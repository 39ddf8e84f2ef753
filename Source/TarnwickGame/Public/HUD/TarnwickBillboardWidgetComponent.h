#pragma once

#include "Components/WidgetComponent.h"
#include "CoreMinimal.h"

// A widget in the world that faces the camera: its rotation is absolute, and once it plays it casts
// no shadow, raises no overlap events and does not collide.
class UTarnwickBillboardWidgetComponent : public UWidgetComponent
{
    DECLARE_CLASS(UTarnwickBillboardWidgetComponent, UWidgetComponent)

public:
    UTarnwickBillboardWidgetComponent();

    void BeginPlay() override;
};
