#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"
#include "Engine/DataAsset.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/SoftObjectPath.h"

class UAssetManager;
class UWorld;

// What the biome and location previews say about authored data they share, and the terrain's biome
// stamps they both read.
namespace RZ_ConsoleWorldAssetText
{
// A difficulty class as the previews show it: its authored offset range when it is a difficulty
// provider with both offsets, ending in " | Preview does not roll difficulty.".
FString DifficultyText(const UClass* Difficulty);
// A populator's archetype: its settings class name, or "Unassigned archetype".
FString ArchetypeName(const UClass* ArchetypeSettings);

// One biome stamp of the terrain: the metadata object it hands the height graph and its origin.
struct FBiomeStamp
{
    const UObject* Metadata = nullptr;
    FVector Origin = FVector::ZeroVector;
};

// Walks the stamps of the world's "StepTerrain" volume until Visit returns false, within a deadline
// (platform seconds) and at most MaxStamps stamps. Returns whether every stamp was seen; a world
// without a terrain is a complete walk.
bool WalkTerrainStamps(UWorld& World, double Deadline, int32 MaxStamps, TFunctionRef<bool(const FBiomeStamp& Stamp)> Visit);

// The authored definition at the path when it is loaded, of type T and not being destroyed; else null.
template <class T>
const T* LoadedDefinition(const FSoftObjectPath& Path)
{
    const T* Definition = Path.IsNull() ? nullptr : Cast<T>(Path.ResolveObject());
    return Definition && IsValid(Definition) ? Definition : nullptr;
}

// The asset path of a primary asset id; empty without an asset manager.
FSoftObjectPath PrimaryAssetPath(const FPrimaryAssetId& Id);

// A typed value read as an authored definition's id: a value that is no id of Type stays as typed; the
// id of a loaded definition becomes the name NameOf gives it (refused with NoName when that is empty);
// an id whose definition is not loaded is refused with NotLoaded.
template <class T, class FNameOf>
FRZ_ConsoleValueResult ResolveDefinitionValue(const FString& Value, const FPrimaryAssetType& Type, FNameOf&& NameOf, const TCHAR* NoName,
                                              const TCHAR* NotLoaded)
{
    FRZ_ConsoleValueResult Result;
    Result.Value = Value;
    const FPrimaryAssetId Id(Value);
    if (Id.PrimaryAssetType != Type) return Result;
    const FSoftObjectPath Path = PrimaryAssetPath(Id);
    const UObject* Loaded = Path.IsNull() ? nullptr : Path.ResolveObject();
    if (const T* Definition = LoadedDefinition<T>(Path))
    {
        FString Name = NameOf(*Definition);
        if (!Name.IsEmpty())
        {
            Result.Value = MoveTemp(Name);
            return Result;
        }
    }
    Result.bValid = false;
    Result.Error = Loaded ? NoName : NotLoaded;
    return Result;
}

// An option for one authored definition as listed before it is loaded: its id as value and identity,
// the asset's name (or the id's name) as label, resolved, "select to inspect destination".
FRZ_ConsoleOption& AddAuthoredOption(TArray<FRZ_ConsoleOption>& Options, const UAssetManager& Manager, const FPrimaryAssetId& Id);
}
