#pragma once

#include "CommonInputTypeEnum.h"
#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "InputCoreTypes.h"
#include "Styling/SlateBrush.h"
#include "UObject/Object.h"

class UCommonInputSubsystem;

// The key of an action for one kind of input, and whether it must be held.
struct FCommonInputTypeInfo
{
    FKey Key;
    bool bActionRequiresHold = false;
    float HoldTime = 0.0f;
};

// One input action a button or prompt can show: the rows of the input action tables.
struct FCommonInputActionDataBase
{
    FText DisplayName;
    FText HoldDisplayName;
    FCommonInputTypeInfo KeyboardInputTypeInfo;
    FCommonInputTypeInfo GamepadInputTypeInfo;
    FCommonInputTypeInfo TouchInputTypeInfo;

    const FCommonInputTypeInfo& GetInputTypeInfo(ECommonInputType InputType) const;
    // The info for the input the player of that subsystem uses now (keyboard without one).
    const FCommonInputTypeInfo& GetCurrentInputTypeInfo(const UCommonInputSubsystem* CommonInputSubsystem) const;
};

// The icons of one kind of input device (one gamepad model, or the keyboard and mouse), by key.
class UCommonInputBaseControllerData : public UObject
{
    DECLARE_CLASS(UCommonInputBaseControllerData, UObject)

public:
    UCommonInputBaseControllerData() = default;

    ECommonInputType InputType = ECommonInputType::MouseAndKeyboard;
    // The gamepad these icons are for (none for other input types).
    FName GamepadName;
    TMap<FKey, FSlateBrush> InputBrushDataMap;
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

    // The brush that the controller data of that input type (and gamepad, for gamepads) holds for
    // the key; false when none does.
    bool TryGetInputBrush(FSlateBrush& OutBrush, const FKey& Key, ECommonInputType InputType, FName GamepadName) const;

    FDataTableRowHandle DefaultClickAction;
    FDataTableRowHandle DefaultBackAction;
    // The platform's input is handled by the common UI (off: prompts hide).
    bool bInputPlatformEnabled = true;
    // Actions bound in the UI may be Enhanced Input actions rather than table rows.
    bool bEnableEnhancedInputSupport = false;
    TArray<TObjectPtr<UCommonInputBaseControllerData>> ControllerData;
};
