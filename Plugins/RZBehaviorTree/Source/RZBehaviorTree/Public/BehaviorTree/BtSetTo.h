#pragma once

#include "BehaviorTree/BtRuntimeNode.h"
#include "CoreMinimal.h"

// A task that copies its "Source" input into its writable "Destination" input of the same type.
class UBtSetTo : public UBtTask
{
    DECLARE_CLASS(UBtSetTo, UBtTask)

public:
    UBtSetTo() = default;

    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override;
};
