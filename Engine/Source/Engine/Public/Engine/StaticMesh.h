#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// A mesh asset. Nothing draws here: a mesh is known by its path, which components that place it name.
class UStaticMesh : public UObject
{
    DECLARE_CLASS(UStaticMesh, UObject)
};
