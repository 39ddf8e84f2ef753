/*
 * Registers the world settings class with reflection and marks two of its members as editable
 * properties.
 */
#include "World/TarnwickWorldSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickWorldSettings)
    .Property("ForceWaitNavigationGeneration", &ThisClass::ForceWaitNavigationGeneration, CPF_Edit)
    .Property("WaitWithGenerationTime", &ThisClass::WaitWithGenerationTime, CPF_Edit);
