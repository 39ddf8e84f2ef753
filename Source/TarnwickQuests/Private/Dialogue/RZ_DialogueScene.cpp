/*
 * Registers the dialogue scene actor and the dialogue settings, whose widget class is read from
 * the Game config.
 */
#include "Dialogue/RZ_DialogueScene.h"

#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(ARZ_DialogueScene);
IMPLEMENT_CLASS(URZ_DialogueSettings)
    .Property("DialogueWidgetClass", &ThisClass::DialogueWidgetClass, CPF_Config | CPF_Edit)
    .Config("Game");

URZ_DialogueSettings* URZ_DialogueSettings::GetDefaultSettings()
{
    return GetMutableDefault<URZ_DialogueSettings>();
}
