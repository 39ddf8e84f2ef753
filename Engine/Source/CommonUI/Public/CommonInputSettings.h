#pragma once

#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "UObject/Object.h"

// One input action a button or prompt can show: the rows of the input action tables.
struct FCommonInputActionDataBase
{
    FText DisplayName;
};

// The project's input settings for the common UI: the actions that click and go back by default.
// The default object is the live copy.
class UCommonInputSettings : public UObject
{
    DECLARE_CLASS(UCommonInputSettings, UObject)

public:
    UCommonInputSettings() = default;

    static UCommonInputSettings& Get() { return *GetMutableDefault<UCommonInputSettings>(); }

    const FDataTableRowHandle& GetDefaultClickAction() const { return DefaultClickAction; }
    const FDataTableRowHandle& GetDefaultBackAction() const { return DefaultBackAction; }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    FDataTableRowHandle DefaultClickAction;
    FDataTableRowHandle DefaultBackAction;
};
