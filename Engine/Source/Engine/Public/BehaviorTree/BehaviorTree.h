#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// An engine behaviour tree asset. The stand-in carries no nodes: a tree here is something a
// behaviour-tree component runs or not.
class UBehaviorTree : public UObject
{
    DECLARE_CLASS(UBehaviorTree, UObject)

public:
    UBehaviorTree() = default;
};
