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
    // Copies at once: Success when the copy was written, else Failure; never Running.
    EBtResult Enter_Implementation() override;
};
