#include "Debug/TarnwickMemoryDebugCommands.h"

#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

namespace TarnwickMemoryDebug
{
namespace
{
// An asset is a public, persistent top-level object of a package other than the transient one;
// class default objects, archetypes and classes are not assets.
bool IsAsset(const UObject& Object)
{
    if (!Object.HasAnyFlags(RF_Public) || Object.HasAnyFlags(RF_Transient | RF_ClassDefaultObject | RF_ArchetypeObject) ||
        Object.IsA(UClass::StaticClass()))
    {
        return false;
    }
    const UObject* Outer = Object.GetOuter();
    return Outer != nullptr && Outer->IsA(UPackage::StaticClass()) && Outer != GetTransientPackage() && !Outer->HasAnyFlags(RF_Transient);
}

bool IsBlueprintGeneratedClass(const UObject& Object)
{
    return Object.IsA(UClass::StaticClass()) && static_cast<const UClass&>(Object).HasAnyClassFlags(CLASS_CompiledFromBlueprint);
}
}

TArray<FString> GatherLoadedAssetPaths()
{
    TArray<FString> Paths;
    for (TObjectIterator<UObject> It; It; ++It)
    {
        const UObject& Object = **It;
        if (IsAsset(Object))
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
    Paths.Sort();
    return Paths;
}
}
