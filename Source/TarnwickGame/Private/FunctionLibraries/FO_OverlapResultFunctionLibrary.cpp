#include "FunctionLibraries/FO_OverlapResultFunctionLibrary.h"

#include "UObject/ReflectionBuilder.h"

bool UFO_OverlapResultFunctionLibrary::HasBlocks(const TArray<FOverlapResult>& Overlaps)
{
    for (const FOverlapResult& Overlap : Overlaps)
    {
        if (Overlap.bBlockingHit) return true;
    }
    return false;
}

// Overlap results are not a script type yet: the library is called from native code.
IMPLEMENT_CLASS(UFO_OverlapResultFunctionLibrary);
