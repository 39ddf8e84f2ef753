/*
 * Answers which key info an action has for a kind of input, and which icon a key has on a device.
 * Action lookups end in one switch, while icon lookups scan ControllerData in order. The settings
 * object also reports what it holds to the garbage collector.
 */
#include "CommonInputSettings.h"

#include "UObject/ReflectionBuilder.h"

#include "CommonInputSubsystem.h"

IMPLEMENT_CLASS(UCommonInputSettings);
IMPLEMENT_CLASS(UCommonInputBaseControllerData);

const FCommonInputTypeInfo& FCommonInputActionDataBase::GetInputTypeInfo(ECommonInputType InputType) const
{
    switch (InputType)
    {
    case ECommonInputType::Gamepad: return GamepadInputTypeInfo;
    case ECommonInputType::Touch: return TouchInputTypeInfo;
    // Mouse and keyboard land here, as does any value without a case, so the returned reference is
    // always to a member.
    default: return KeyboardInputTypeInfo;
    }
}

const FCommonInputTypeInfo& FCommonInputActionDataBase::GetCurrentInputTypeInfo(const UCommonInputSubsystem* CommonInputSubsystem) const
{
    return GetInputTypeInfo(CommonInputSubsystem ? CommonInputSubsystem->GetCurrentInputType() : ECommonInputType::MouseAndKeyboard);
}

bool UCommonInputSettings::TryGetInputBrush(FSlateBrush& OutBrush, const FKey& Key, ECommonInputType InputType, FName GamepadName) const
{
    for (const UCommonInputBaseControllerData* Data : ControllerData)
    {
        if (!Data || Data->InputType != InputType) continue;
        // The name counts only for gamepads; a keyboard lookup ignores GamepadName.
        if (InputType == ECommonInputType::Gamepad && Data->GamepadName != GamepadName) continue;
        // An entry that fits but lacks the key does not end the search, so a later one can still
        // supply the brush.
        if (const FSlateBrush* Brush = Data->InputBrushDataMap.Find(Key))
        {
            OutBrush = *Brush;
            return true;
        }
    }
    return false;
}

void UCommonInputSettings::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UCommonInputSettings* This = static_cast<UCommonInputSettings*>(InThis);
    Collector.AddReferencedObject(This->DefaultClickAction.DataTable, This);
    Collector.AddReferencedObject(This->DefaultBackAction.DataTable, This);
    for (TObjectPtr<UCommonInputBaseControllerData>& Data : This->ControllerData) Collector.AddReferencedObject(Data, This);
    Super::AddReferencedObjects(InThis, Collector);
}
