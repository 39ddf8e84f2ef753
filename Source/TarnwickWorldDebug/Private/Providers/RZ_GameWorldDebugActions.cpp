/*
 * Registers the actions class with reflection and marks its two properties as transient.
 */
#include "Providers/RZ_GameWorldDebugActions.h"

#include "Generation/RZ_WorldDebugGeneration.h"

IMPLEMENT_CLASS(URZ_GameWorldDebugActions)
    .Property("bPreviewOption", &ThisClass::bPreviewOption, CPF_Transient)
    .Property("Generation", &ThisClass::Generation, CPF_Transient);
