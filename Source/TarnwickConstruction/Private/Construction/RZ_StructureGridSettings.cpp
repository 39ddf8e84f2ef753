/*
 * Registers the settings class, whose grid actor class is an editable Game config value.
 */
#include "Construction/RZ_StructureGridSettings.h"

#include "UObject/ReflectionBuilder.h"


IMPLEMENT_CLASS(URZ_StructureGridSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("GridActorClass", &ThisClass::GridActorClass, CPF_Config | CPF_Edit);
