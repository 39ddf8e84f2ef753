#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"

// One registered box of a grid and one result of a grid query: the class of the manager's owner
// when the item was made, the box, the manager that registered it and the owner's number for the
// instance (-1 when the owner registers a single box). The empty item (no class, an all-zero
// invalid box, ids -1) is what failed operations return.
struct FRZ_GridQueryItem
{
    DECLARE_STRUCT(FRZ_GridQueryItem)

    TObjectPtr<UClass> ClassType;
    FBox BoundingBox;
    int32 ManagerID = INDEX_NONE;
    int32 InstanceIndex = INDEX_NONE;

    // Items are the same instance when manager and instance agree; class and box take no part.
    friend bool operator==(const FRZ_GridQueryItem& A, const FRZ_GridQueryItem& B)
    {
        return A.ManagerID == B.ManagerID && A.InstanceIndex == B.InstanceIndex;
    }
};
