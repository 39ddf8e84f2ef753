/*
 * Registers the widget's owning component and its UpdateDialogueLine event with reflection, so
 * both can be reached by name.
 */
#include "Player/RZ_DialogueWidget.h"

#include "Player/RZ_PlayerDialogueComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_DialogueWidget)
    .Property("OwningDialogueComponent", &ThisClass::OwningDialogueComponent, CPF_BlueprintVisible)
    .Event("UpdateDialogueLine", &ThisClass::UpdateDialogueLine_Implementation, FUNC_BlueprintEvent, {"Line"});
