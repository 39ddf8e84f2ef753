/*
 * Runs a setting's custom callback, if one is set, and only then reports a change, so listeners
 * see its effects; actions not marked dirty report none.
 */
#include "GameSettingAction.h"

#include "Engine/LocalPlayer.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameSettingAction)
    .Property("ActionText", &ThisClass::ActionText)
    .Function("GetActionText", &ThisClass::GetActionText, FUNC_BlueprintCallable)
    .Function("ExecuteAction", &ThisClass::ExecuteAction, FUNC_BlueprintCallable);

void UGameSettingAction::ExecuteAction()
{
    if (CustomAction) CustomAction(GetOwningLocalPlayer());
    if (bDirtyAction) NotifySettingChanged(EGameSettingChangeReason::Change);
}
