#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"

// One result of a grid query: what kind of thing was found (the class of the manager's source,
// for instanced meshes an instanced static mesh component class), where, which manager holds it
// and, for instanced sources, which instance it is.
struct FRZ_GridQueryItem
{
    DECLARE_STRUCT(FRZ_GridQueryItem)

    TObjectPtr<UClass> ClassType;
    FBox BoundingBox;
    int32 ManagerID = INDEX_NONE;
    int32 InstanceIndex = INDEX_NONE;
};
