#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "Materials/MaterialInstanceDynamic.h"

// The mesh the sky is painted on: casts no shadow and has no collision. It remembers the dynamic
// material instance its environment made for it.
class URZ_SkySphereComponent : public UStaticMeshComponent
{
    DECLARE_CLASS(URZ_SkySphereComponent, UStaticMeshComponent)

public:
    URZ_SkySphereComponent();

    TWeakObjectPtr<UMaterialInstanceDynamic> DynamicMaterialInstance;
};
