/*
 * Collects the paths of loaded assets by walking all live objects and returns them sorted. Classes
 * generated from blueprints are listed under the path of their blueprint asset.
 */
#include "Debug/TarnwickMemoryDebugCommands.h"

#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

namespace TarnwickMemoryDebug
{
namespace
{
bool IsBlueprintGeneratedClass(const UObject& Object)
{
    // The static_cast relies on the IsA test to its left having passed.
    return Object.IsA(UClass::StaticClass()) && static_cast<const UClass&>(Object).HasAnyClassFlags(CLASS_CompiledFromBlueprint);
}
}

TArray<FString> GatherLoadedAssetPaths()
{
    TArray<FString> Paths;
    for (TObjectIterator<UObject> It; It; ++It)
    {
        const UObject& Object = **It;
        if (Object.IsAsset())
        {
            Paths.Add(Object.GetPathName());
        }
        else if (IsBlueprintGeneratedClass(Object))
        {
            // "/Game/A/B.B_C" names the blueprint asset "/Game/A/B.B".
            FString Path = Object.GetPathName();
            if (Path.EndsWith(TEXT("_C"), ESearchCase::IgnoreCase))
            {
                Path = Path.LeftChop(2);
            }
            Paths.Add(Path);
        }
    }
    // The order of the object iterator carries no meaning; sorting lets two lists be compared line
    // by line.
    Paths.Sort();
    return Paths;
}
}
