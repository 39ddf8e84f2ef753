#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UObject;

// How an image is drawn: the resource (a texture or material), the size it asks for and its tint.
struct FSlateBrush
{
    DECLARE_STRUCT(FSlateBrush)

    UObject* GetResourceObject() const { return ResourceObject.Get(); }
    void SetResourceObject(UObject* InResourceObject) { ResourceObject = InResourceObject; }

    TObjectPtr<UObject> ResourceObject;
    FVector2D ImageSize = FVector2D(32.0, 32.0);
    FLinearColor TintColor = FLinearColor::White;
};
