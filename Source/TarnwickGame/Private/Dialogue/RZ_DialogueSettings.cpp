/*
 * Registers the dialogue settings class, whose DialogueWidget property is editable and tied to the
 * Game config, and hands out its mutable default object.
 */
#include "Dialogue/RZ_DialogueSettings.h"

#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_DialogueSettings).Property("DialogueWidget", &ThisClass::DialogueWidget, CPF_Config | CPF_Edit).Config("Game");

URZ_DialogueSettings* URZ_DialogueSettings::GetDefaultSettings()
{
    return GetMutableDefault<URZ_DialogueSettings>();
}
