#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UBodySetup;

// A static mesh asset, known by its path (which components that place it name); nothing of its geometry is kept, only its collision setup.
class UStaticMesh : public UObject
{
    DECLARE_CLASS(UStaticMesh, UObject)

public:
    UBodySetup* GetBodySetup() const { return BodySetup.Get(); }

    // Its collision; null until one is made.
    TObjectPtr<UBodySetup> BodySetup;
};
