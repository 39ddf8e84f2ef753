/*
 * Offers location definitions as console values, checks whether each loaded one has a placed
 * counterpart in the local world, and previews both the authored settings and the placed
 * instances. Completion starts from the asset manager's list and compares names with the locations
 * subsystem. The preview resolves the chosen value to a location name, looks up the instances of
 * that name, and writes rows until a time or row budget is spent.
 */
#include "Debug/Console/Providers/RZ_ConsoleLocationProvider.h"

#include "ActorPopulation/RZ_LocationPopulation.h"
#include "Debug/Console/Providers/RZ_ConsoleWorldAssetText.h"
#include "Engine/AssetManager.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"

IMPLEMENT_CLASS(URZ_ConsoleLocationProvider);

namespace
{
const FPrimaryAssetType LocationType(TEXT("LocationAsset"));

// Null when the query has no player or the player has no world. Completion relies on this to tell
// "cannot know" from "not placed".
URZ_LocationsWorldSubsystem* LocationsOf(const FRZ_ConsoleValueContext& Query)
{
    const APlayerController* Player = Query.Player.Get();
    const UWorld* World = Player ? Player->GetWorld() : nullptr;
    return World ? URZ_LocationsWorldSubsystem::Get(World) : nullptr;
}
}

URZ_ConsoleLocationProvider::URZ_ConsoleLocationProvider()
{
    TypeId = TEXT("Location");
    Title = TEXT("LOCATION PREVIEW");
    // Placement can change while the console is open, so the destination states need a periodic
    // refresh.
    RefreshSeconds = 1.0f;
    bUsesAsset = true;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleLocationProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> Ids;
    // Without an asset manager, or with no list for this asset type, there is nothing to offer and
    // the result is empty.
    if (!Manager || !Manager->GetPrimaryAssetIdList(LocationType, Ids)) return Options;

    // The names of the locations placed in the local world (compared without letter case).
    const URZ_LocationsWorldSubsystem* Locations = LocationsOf(Query);
    TSet<FString> Placed;
    if (Locations)
    {
        TArray<URZ_Location*> All;
        Locations->GetAllLocations(All);
        for (const URZ_Location* Location : All)
        {
            const URZ_LocationPrimaryDataAsset* Definition = Location ? Location->GetLocationAsset() : nullptr;
            // Lower-casing here must match the lookup below; otherwise a definition named "Harbor"
            // would not find a placed "harbor".
            if (Definition) Placed.Add(Definition->Name.ToLower());
        }
    }

    for (const FPrimaryAssetId& Id : Ids)
    {
        FRZ_ConsoleOption& Option = RZ_ConsoleWorldAssetText::AddAuthoredOption(Options, *Manager, Id);
        // Only a definition already in memory can supply its name, icon and placement. For the
        // others the option stays as AddAuthoredOption made it.
        if (const URZ_LocationPrimaryDataAsset* Definition = RZ_ConsoleWorldAssetText::LoadedDefinition<URZ_LocationPrimaryDataAsset>(Option.AssetPath))
        {
            Option.Icon = Definition->Thumbnail;
            Option.Label = Definition->DisplayName.IsEmpty() ? Definition->GetName() : Definition->DisplayName.ToString();
            if (!Definition->Name.IsEmpty())
            {
                // The location name replaces the value, since instances are looked up by name and
                // not by asset id.
                Option.Value = Definition->Name;
                // Three outcomes: no subsystem gives Unknown, a placed name gives Resolved, and
                // any other name gives Missing. Unknown and Missing share the same status text
                // below, so only Destination tells them apart.
                Option.Destination = !Locations                                       ? ERZ_ConsoleValueStatus::Unknown
                                     : Placed.Contains(Definition->Name.ToLower()) ? ERZ_ConsoleValueStatus::Resolved
                                                                                    : ERZ_ConsoleValueStatus::Missing;
                Option.Status = Option.Destination == ERZ_ConsoleValueStatus::Resolved ? TEXT("Destination in this world") : TEXT("No destination visible in this world");
            }
            else
            {
                // A definition without a name cannot be looked up in the world, so both the value
                // and its destination are marked Missing.
                Option.Resolution = ERZ_ConsoleValueStatus::Missing;
                Option.Destination = ERZ_ConsoleValueStatus::Missing;
                Option.Status = TEXT("No location name assigned");
            }
        }
        Option.Detail = Option.Status;
    }
    return Options;
}

// The lambda tells the shared resolver which field of a definition is the usable value. The two
// messages cover a definition with no name and one whose name cannot be read yet.
FRZ_ConsoleValueResult URZ_ConsoleLocationProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    // Anything but a definition's id is taken as a location name.
    return RZ_ConsoleWorldAssetText::ResolveDefinitionValue<URZ_LocationPrimaryDataAsset>(
        Value, LocationType, [](const URZ_LocationPrimaryDataAsset& Definition) { return Definition.Name; },
        TEXT("This definition has no location name assigned."),
        TEXT("Select this definition and wait for its preview to load, or enter its authored location name."));
}

void URZ_ConsoleLocationProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    // Taken before the value is resolved, so the time spent resolving and looking up instances
    // also counts against the preview's budget.
    const double Deadline = FPlatformTime::Seconds() + PreviewSeconds;
    FString Value = Option.Value;
    const FRZ_ConsoleValueResult Resolved = ResolveValue(Context, Value);
    // If resolving fails, the option's own value is kept and used as the location name.
    if (Resolved.bValid) Value = Resolved.Value;

    // The lambda captures locals by reference, including Deadline and Value, so it must run before
    // this method returns.
    BuildWorldPreview(Context, Value, [&](UWorld& World, APlayerController& Player) {
        const URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(&World);
        if (!Locations) return;
        TArray<URZ_Location*> Instances;
        Locations->GetLocationsByName(Value, Instances);
        Add(Value, FString::Printf(TEXT("%d named instances; teleport uses the first"), Instances.Num()), 0);

        TSet<const URZ_LocationPrimaryDataAsset*> Described;
        bool bSpent = false;
        // Each row first checks the preview's time and row budget; once either is spent nothing more is described.
        const auto Row = [&](const FString& Label, const FString& Detail, const TSoftObjectPtr<UObject>& Icon = {}) {
            if (bSpent || Rows.Num() >= PreviewRowLimit || FPlatformTime::Seconds() > Deadline)
            {
                bSpent = true;
                bLimited = true;
                return false;
            }
            Add(Label, Detail, 0);
            Rows.Last().Icon = Icon;
            return true;
        };
        // Writes the rows of one location. A null Instance stands for the selected asset itself,
        // which gets a heading but no position or streaming rows.
        const auto Describe = [&](const URZ_Location* Instance, int32 Index, const URZ_LocationPrimaryDataAsset* Definition) {
            if (!Definition || !IsValid(Definition)) return;
            const FString Name = Definition->DisplayName.IsEmpty() ? Definition->Name : Definition->DisplayName.ToString();
            if (Instance)
            {
                // Index 0 is the instance a teleport goes to; the others are numbered from one, so
                // index 1 reads "Instance 2".
                const FString Heading = Index == 0 ? Name + TEXT(" | Teleport target") : Name + FString::Printf(TEXT(" | Instance %d"), Index + 1);
                const ULevelStreamingDynamic* Streaming = Instance->GetStreamingDynamic();
                if (!Row(Heading, PositionText(Instance->GetWorldPosition()), Definition->Thumbnail)) return;
                if (!Row(TEXT("Streaming"), Streaming && Streaming->GetLoadedLevel() ? TEXT("Loaded locally") : TEXT("Not loaded locally"))) return;
                // The offset is 10000 units, which at one centimetre per unit is the 100 m named
                // in the closing row.
                if (Index == 0 && !Row(TEXT("Arrival position"), PositionText(Instance->GetWorldPosition() + FVector(0.0, 0.0, 10000.0)))) return;
            }
            else if (!Row(Name, TEXT("Authored definition"), Definition->Thumbnail))
            {
                return;
            }
            // Authored settings are the same for every instance of a definition, so they are
            // written once. The selected asset comes first, and its instances then add only their
            // own position and streaming rows.
            if (Described.Contains(Definition)) return;
            Described.Add(Definition);
            const FString Tags = Definition->Tags.IsEmpty() ? FString(TEXT("None authored")) : Definition->Tags.ToStringSimple();
            if (!Row(TEXT("Location tags"), Tags)) return;
            if (!Row(TEXT("Level"), Definition->Level.IsNull() ? FString(TEXT("No level assigned")) : Definition->Level.ToString())) return;
            if (!Row(TEXT("Streaming policy"), Definition->AlwaysLoaded ? FString(TEXT("Always loaded"))
                                                                        : FString::Printf(TEXT("Distance-based | %g m"), Definition->StreamingDistance / 100.0)))
                return;
            if (!Row(TEXT("World placement"), FString::Printf(TEXT("%s | Maximum %d instances | Priority %d (lower placed first)"),
                                                              Definition->IsEnabled ? TEXT("Enabled") : TEXT("Disabled in authored settings"), Definition->MaxAmount,
                                                              Definition->Priority)))
                return;
            // Spacing to similar locations has a meaning only when more than one may be placed.
            // The checks after it likewise show a limit only if its Use flag is set.
            if (Definition->MaxAmount > 1 && !Row(TEXT("Spacing"), FString::Printf(TEXT("Minimum %g m from the same location type"), Definition->DistanceToSimilar / 100.0))) return;
            if (Definition->UseMinZ && !Row(TEXT("Minimum altitude"), FString::Printf(TEXT("%g m"), Definition->MinZ / 100.0))) return;
            if (Definition->UseMinDistanceFromCenter &&
                !Row(TEXT("Distance from world center"), FString::Printf(TEXT("Minimum %g m"), Definition->MinDistanceFromCenter / 100.0)))
                return;
            if (Definition->UseTargetDistanceFromStart &&
                !Row(TEXT("Distance from start"), FString::Printf(TEXT("Target %g m"), Definition->TargetDistanceFromStart / 100.0)))
                return;
            if (!Row(TEXT("Slope tolerance"), FString::Printf(TEXT("%g degrees"), Definition->SlopeTolerance))) return;
            for (const UVoxelFloatMetadata* Biome : Definition->Biomes)
            {
                // The validity test comes before Row, so an empty or dying biome entry is skipped
                // without ending the description; only a spent budget returns.
                if (Biome && IsValid(Biome) && !Row(TEXT("Allowed biome"), Biome->GetName())) return;
            }
            for (const URZ_LocationFragment* Fragment : Definition->Fragments)
            {
                const URZ_PopulationDensity_LocationFragment* Density = Cast<URZ_PopulationDensity_LocationFragment>(Fragment);
                // Fragments of other types, and null entries, fail the cast and are passed over.
                if (!Density) continue;
                if (!Row(TEXT("Difficulty"), RZ_ConsoleWorldAssetText::DifficultyText(Density->Difficulty))) return;
                const URZ_POIActorPopulationSettings* Population = Density->PopulationSettings;
                // The difficulty row is already written at this point, so a fragment without
                // population settings still shows its difficulty.
                if (!Population) continue;
                if (!Row(TEXT("Population"), TEXT("Authored counts per location; actual spawns depend on scaling and conditions."))) return;
                for (const FRZ_POIPopulatorEntry& Populator : Population->Populators)
                {
                    // The counts' bounds are both included: every range is finite.
                    if (!Row(RZ_ConsoleWorldAssetText::ArchetypeName(Populator.ArchetypeSettings),
                             FString::Printf(TEXT("%d to %d actors (authored)"), Populator.CountRange.LowerBound, Populator.CountRange.UpperBound)))
                        return;
                }
            }
        };

        // If the asset is null or of another type, the cast gives null and Describe returns
        // without a row; the instances below are still described from their own definitions.
        Describe(nullptr, 0, Cast<URZ_LocationPrimaryDataAsset>(Asset));
        // The loop also stops on bSpent, because Describe returns nothing that would tell it the
        // budget is gone.
        for (int32 Index = 0; Index < Instances.Num() && !bSpent; ++Index)
        {
            const URZ_Location* Instance = Instances[Index];
            if (Instance) Describe(Instance, Index, Instance->GetLocationAsset());
        }
        // Added directly and not through Row, so this note appears even when the budget ran out
        // earlier.
        Add(TEXT("Teleport offset"), TEXT("Named-location teleport places you 100 m above the first instance."), 0);
    });
}
