#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// A static mesh asset, known by its path (which components that place it name); nothing of its geometry is kept.
class UStaticMesh : public UObject
{
    DECLARE_CLASS(UStaticMesh, UObject)
};
