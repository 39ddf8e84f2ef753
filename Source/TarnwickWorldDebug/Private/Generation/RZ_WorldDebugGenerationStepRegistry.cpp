/*
 * Creates the shared step registry on first call, whichever static registration asks first.
 */
#include "Generation/RZ_WorldDebugGenerationSteps.h"

TRZ_WorldDebugRegistry<FRZ_WorldDebugGenerationStep>& GetWorldDebugGenerationStepRegistry()
{
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugGenerationStep> Registry;
    return Registry;
}
