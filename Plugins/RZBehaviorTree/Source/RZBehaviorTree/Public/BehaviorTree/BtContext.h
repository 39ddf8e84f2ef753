#pragma once

#include "CoreMinimal.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

// What a tree's nodes share: the object the tree acts for and any data its owner's code hands them.
class UBtContext : public UObject
{
    DECLARE_CLASS(UBtContext, UObject)

public:
    UBtContext() = default;

    // The object the tree acts for (usually the controlled pawn).
    TObjectPtr<UObject> Owner;
    // Any structure the owner's code wants to share with the nodes.
    FInstancedStruct Data;
    // The elapsed game time of the current tick.
    double DeltaTime = 0.0;
};
