#pragma once

#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"

class UBtNodeDefinition;

// The base of every node that runs in a behaviour tree: leaf tasks derive from UBtTask, composites and
// decorators from UBtControl. The definition compile asks the class default object whether a
// declaration suits the class before any node object exists.
class UBtRuntimeNode : public UObject
{
    DECLARE_CLASS(UBtRuntimeNode, UObject)

public:
    UBtRuntimeNode() = default;

    // Asks the script override when there is one, else the native answer. False refuses the
    // declaration with Error.
    bool ValidateDeclaration(UBtNodeDefinition* Declaration, FString& Error) const;
    virtual bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const { return true; }

    int32 GetOccurrenceId() const { return OccurrenceId; }

protected:
    int32 OccurrenceId = -1;
};

// The base of leaf tasks.
class UBtTask : public UBtRuntimeNode
{
    DECLARE_CLASS(UBtTask, UBtRuntimeNode)

public:
    UBtTask() = default;
};

// The base of composites and decorators. Its child-count settings are class defaults: the runner reads
// them from the class default object.
class UBtControl : public UBtRuntimeNode
{
    DECLARE_CLASS(UBtControl, UBtRuntimeNode)

public:
    UBtControl() = default;

    // The declaration exists, the settings are ordered within the limit and the declaration's child
    // count lies between them; else "Control requires %d..%d children.".
    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override;

    int32 MinChildren = 0;
    int32 MaxChildren = BtLimits::MaxChildren;
    bool bConcurrentChildren = false;
};
