/*
 * Keeps a preview flag on the provider and mirrors it into a generation object, which the first
 * start creates with the provider as its outer. Status comes from that object once it exists, and
 * from the base class until then.
 */
#include "Generation/RZ_WorldDebugGeneration.h"
#include "Providers/RZ_GameWorldDebugActions.h"
#include "UObject/UObjectGlobals.h"

int32 URZ_GameWorldDebugActions::GetGenerationOption() const
{
    return bPreviewOption ? 1 : 0;
}

void URZ_GameWorldDebugActions::SetGenerationOption(int32 Option)
{
    bPreviewOption = Option != 0;
    if (Generation) Generation->bPreviewOption = bPreviewOption;
}

void URZ_GameWorldDebugActions::StartGeneration()
{
    // A repeated start changes nothing while Generation is set.
    if (Generation) return;
    Generation = NewObject<URZ_WorldDebugGeneration>(this);
    Generation->bPreviewOption = bPreviewOption;
}

FRZ_WorldDebugGenerationStatus URZ_GameWorldDebugActions::GetGenerationStatus() const
{
    return Generation ? Generation->GetStatus() : Super::GetGenerationStatus();
}

void URZ_GameWorldDebugActions::Deinitialize()
{
    if (Generation) Generation->Shutdown();
    Super::Deinitialize();
}
