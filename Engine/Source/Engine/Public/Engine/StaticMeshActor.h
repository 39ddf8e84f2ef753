#pragma once

#include "Components/StaticMeshComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"

// An actor that shows one static mesh: its root is a static mesh component ("StaticMeshComponent0").
class AStaticMeshActor : public AActor
{
    DECLARE_CLASS(AStaticMeshActor, AActor)

public:
    AStaticMeshActor();

    UStaticMeshComponent* GetStaticMeshComponent() const { return StaticMeshComponent; }

protected:
    TObjectPtr<UStaticMeshComponent> StaticMeshComponent;
};
