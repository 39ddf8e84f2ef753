#pragma once

#include "CoreMinimal.h"
#include "Engine/StaticMeshActor.h"
#include "UObject/ObjectPtr.h"

class URZ_GridInstanceComponent;

// The game's placed static-mesh actor. With RegisterToGrid set, begin play enters its mesh once into
// the instanced-foliage grid, so that what finds single foliage instances finds it too; it does not
// follow later moves.
class ARZ_StaticMeshActor : public AStaticMeshActor
{
    DECLARE_CLASS(ARZ_StaticMeshActor, AStaticMeshActor)

public:
    ARZ_StaticMeshActor();

    void BeginPlay() override;

    TObjectPtr<URZ_GridInstanceComponent> GridInstanceComponent;
    // Editable on placed actors only.
    bool RegisterToGrid = false;
};
