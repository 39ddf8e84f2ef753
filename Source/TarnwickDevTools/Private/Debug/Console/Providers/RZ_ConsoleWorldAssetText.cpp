/*
 * Gathers the authored facts that biome and location previews share: difficulty and archetype
 * texts, terrain stamps, and asset paths and options. The texts come from class names and class
 * defaults, so no provider is instantiated and no difficulty is rolled. The terrain walk checks a
 * deadline as it goes, because it runs over level actors and stamps of unknown number.
 */
#include "Debug/Console/Providers/RZ_ConsoleWorldAssetText.h"

#include "ActorPopulation/RZ_DifficultyProvider.h"
#include "Engine/AssetManager.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "PCGVolume.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/UnrealType.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"

namespace RZ_ConsoleWorldAssetText
{
namespace
{
// Finds a float or double property by name, inherited ones included. A missing, non-numeric or
// integer property gives null, which lets the caller fall back instead of misreading memory.
const FNumericProperty* FloatProperty(const UClass& Class, const TCHAR* Name)
{
    const FNumericProperty* Property = CastField<FNumericProperty>(Class.FindPropertyByName(Name));
    return Property && Property->IsFloatingPoint() ? Property : nullptr;
}
}

FString DifficultyText(const UClass* Difficulty)
{
    if (!Difficulty || !Difficulty->IsChildOf(URZ_DifficultyProvider::StaticClass())) return TEXT("No provider; base difficulty 0");
    FString Text = Difficulty->GetName();
    const FNumericProperty* Base = FloatProperty(*Difficulty, TEXT("DifficultyOffsetBase"));
    const FNumericProperty* Randomness = FloatProperty(*Difficulty, TEXT("DifficultyOffsetRandomness"));
    const UObject* Defaults = Difficulty->GetDefaultObject();
    // If either offset property is missing, the text stays the bare class name.
    if (Defaults && Base && Randomness)
    {
        const double From = Base->GetFloatingPointPropertyValue(Base->ContainerPtrToValuePtr<void>(Defaults));
        // Randomness is added to the base and may be negative: base 2 with randomness -3 gives 2
        // and -1, which Min and Max print as "-1 to 2".
        const double To = From + Randomness->GetFloatingPointPropertyValue(Randomness->ContainerPtrToValuePtr<void>(Defaults));
        Text = FString::Printf(TEXT("Authored offset %g to %g | %s"), FMath::Min(From, To), FMath::Max(From, To), *Difficulty->GetName());
    }
    return Text + TEXT(" | Preview does not roll difficulty.");
}

FString ArchetypeName(const UClass* ArchetypeSettings)
{
    return ArchetypeSettings && ArchetypeSettings->IsChildOf(URZ_ActorArchetypeSettings::StaticClass()) ? ArchetypeSettings->GetName()
                                                                                                          : FString(TEXT("Unassigned archetype"));
}

// False means the deadline or the stamp cap cut the walk short. A visitor that stops it early
// still gets true, as does a terrain without a stamp component.
bool WalkTerrainStamps(UWorld& World, double Deadline, int32 MaxStamps, TFunctionRef<bool(const FBiomeStamp& Stamp)> Visit)
{
    const APCGVolume* Terrain = nullptr;
    for (const ULevel* Level : World.GetLevels())
    {
        // Volumes in hidden levels are passed over, so a terrain that is loaded but not shown does
        // not count.
        if (!Level || !Level->bIsVisible) continue;
        for (const AActor* Actor : Level->Actors)
        {
            // Checked for each actor, since finding the terrain alone may use up the time. The
            // first tagged volume found ends the search.
            if (FPlatformTime::Seconds() > Deadline) return false;
            const APCGVolume* Volume = Cast<APCGVolume>(Actor);
            if (Volume && IsValid(Volume) && Volume->ActorHasTag(TEXT("StepTerrain")))
            {
                Terrain = Volume;
                break;
            }
        }
        if (Terrain) break;
    }
    const UVoxelInstancedStampComponent* Stamps = Terrain ? Terrain->FindComponentByClass<UVoxelInstancedStampComponent>() : nullptr;
    if (!Stamps) return true;
    for (int32 Index = 0; Index < Stamps->GetNumStamps(); ++Index)
    {
        // The cap only matters if a stamp is left: with MaxStamps 100, a component of 100 stamps
        // ends the loop normally and returns true, while one of 101 returns false at index 100.
        if (Index >= MaxStamps || FPlatformTime::Seconds() > Deadline) return false;
        const TSharedPtr<FVoxelStamp> Stamp = Stamps->GetStamp(Index);
        // Only height graph stamps carry the parameter overrides read below; other kinds are
        // skipped but still count towards MaxStamps.
        const FVoxelHeightGraphStamp* Height = Stamp ? dynamic_cast<const FVoxelHeightGraphStamp*>(Stamp.get()) : nullptr;
        if (!Height) continue;
        for (const TPair<FName, FVoxelPinValue>& Override : Height->ParameterOverrides)
        {
            // A single object reference: the biome metadata handed to the height graph.
            if (!Override.Value.IsObject() || !Override.Value.Object) continue;
            // Visit runs once per object override, so a stamp with several is reported several
            // times with the same origin.
            if (!Visit(FBiomeStamp{Override.Value.Object.Get(), Height->Transform.GetLocation()})) return true;
        }
    }
    return true;
}

FSoftObjectPath PrimaryAssetPath(const FPrimaryAssetId& Id)
{
    const UAssetManager* Manager = UAssetManager::GetIfInitialized();
    return Manager ? Manager->GetPrimaryAssetPath(Id) : FSoftObjectPath();
}

// The returned reference points into Options and is valid only until the array next grows or is
// changed.
FRZ_ConsoleOption& AddAuthoredOption(TArray<FRZ_ConsoleOption>& Options, const UAssetManager& Manager, const FPrimaryAssetId& Id)
{
    const FString IdText = Id.ToString();
    FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
    // The value is the whole id, not the short label, so that ResolveDefinitionValue can parse it
    // back into a type and name.
    Option.Value = IdText;
    Option.AssetPath = Manager.GetPrimaryAssetPath(Id);
    Option.Label = Option.AssetPath.GetAssetName().IsEmpty() ? Id.PrimaryAssetName.ToString() : Option.AssetPath.GetAssetName();
    Option.Identity = FName(*IdText);
    Option.Resolution = ERZ_ConsoleValueStatus::Resolved;
    Option.Status = TEXT("Authored definition; select to inspect destination");
    return Option;
}
}
