/*
 * Offers the authored micro biomes as console values, marks whether each loaded one has a place in
 * the player's world, and previews its contents and positions. The asset manager supplies the
 * definitions, while the terrain's stamps tell which biome metadata is present; the two are joined
 * by metadata name. Terrain walks run under limits of time and stamp count, so a biome that was
 * not found counts as missing only after a complete walk. The preview resolves the value to a
 * metadata name first, then adds authored rows and finally the matching stamp origins.
 */
#include "Debug/Console/Providers/RZ_ConsoleBiomeProvider.h"

#include "Biomes/PCGMicroBiomeAssets.h"
#include "Biomes/RZ_MicrobiomeActorPopulationSettings.h"
#include "Biomes/ResourceSpawnerPrimaryDataAsset.h"
#include "VoxelAssets.h"
#include "Debug/Console/Providers/RZ_ConsoleWorldAssetText.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleBiomeProvider);

namespace
{
// Listing and resolving both use this type, so the ids offered as options are of the type that
// ResolveValue_Implementation looks for.
const FPrimaryAssetType MicroBiomeType(TEXT("MicroBiome"));
}

URZ_ConsoleBiomeProvider::URZ_ConsoleBiomeProvider()
{
    TypeId = TEXT("Biome");
    Title = TEXT("BIOME PREVIEW");
    RefreshSeconds = 1.0f;
    bUsesAsset = true;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleBiomeProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> Ids;
    // Without an asset manager, or with no ids listed for the type, there is nothing to offer and
    // the terrain walk is spared.
    if (!Manager || !Manager->GetPrimaryAssetIdList(MicroBiomeType, Ids)) return Options;

    // The metadata names the local terrain's stamps carry, as far as the scan gets.
    TSet<FString> Found;
    bool bCompleteScan = true;
    const APlayerController* Player = Query.Player.Get();
    if (UWorld* World = Player ? Player->GetWorld() : nullptr)
    {
        // One walk collects the names for all options, instead of one walk per biome. The callback
        // returns true throughout, so it never ends the walk itself; a false result means that the
        // limits did.
        bCompleteScan = RZ_ConsoleWorldAssetText::WalkTerrainStamps(*World, FPlatformTime::Seconds() + TerrainScanSeconds, TerrainScanStamps,
                                                                    [&](const RZ_ConsoleWorldAssetText::FBiomeStamp& Stamp) {
                                                                        Found.Add(Stamp.Metadata->GetName());
                                                                        return true;
                                                                    });
    }

    for (const FPrimaryAssetId& Id : Ids)
    {
        FRZ_ConsoleOption& Option = RZ_ConsoleWorldAssetText::AddAuthoredOption(Options, *Manager, Id);
        // A definition for which this returns null keeps the status that AddAuthoredOption left in
        // the option, since its metadata cannot be compared with the terrain.
        if (const UPCGMicroBiomeDataCollection* Biome = RZ_ConsoleWorldAssetText::LoadedDefinition<UPCGMicroBiomeDataCollection>(Option.AssetPath))
        {
            Option.Label = Biome->DisplayName.IsEmpty() ? Biome->GetName() : Biome->DisplayName.ToString();
            if (Biome->MicroBiomeMetaData)
            {
                // A name that was found is certain even after a partial walk. Only its absence
                // depends on how far the walk got, so bCompleteScan is tested second: with the
                // walk cut short, an unseen biome is unknown rather than missing.
                if (Found.Contains(Biome->MicroBiomeMetaData->GetName()))
                {
                    Option.Destination = ERZ_ConsoleValueStatus::Resolved;
                    Option.Status = TEXT("Destination in this world");
                }
                else if (bCompleteScan)
                {
                    Option.Destination = ERZ_ConsoleValueStatus::Missing;
                    Option.Status = TEXT("No destination in this world");
                }
                else
                {
                    Option.Destination = ERZ_ConsoleValueStatus::Unknown;
                    Option.Status = TEXT("Destination unknown; terrain scan limit reached");
                }
            }
            else
            {
                // This sets Resolution, not Destination: without metadata there is no name to look
                // for in the terrain, so the problem lies in the definition and not in the world.
                Option.Resolution = ERZ_ConsoleValueStatus::Missing;
                Option.Status = TEXT("No biome metadata assigned");
            }
        }
        // Copied last, after the branches above have settled the status text.
        Option.Detail = Option.Status;
    }
    return Options;
}

// Turns the id of a definition into the name of its metadata, which is the name the terrain stamps
// carry. The lambda returns an empty name when no metadata is assigned, and the two texts explain
// a missing assignment and a definition that is not loaded.
FRZ_ConsoleValueResult URZ_ConsoleBiomeProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    // Anything but a definition's id is taken as a metadata name.
    return RZ_ConsoleWorldAssetText::ResolveDefinitionValue<UPCGMicroBiomeDataCollection>(
        Value, MicroBiomeType, [](const UPCGMicroBiomeDataCollection& Definition) { return Definition.MicroBiomeMetaData ? Definition.MicroBiomeMetaData->GetName() : FString(); },
        TEXT("This definition has no biome metadata assigned."),
        TEXT("Select this definition and wait for its preview to load, or enter its biome metadata name."));
}

void URZ_ConsoleBiomeProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    // Taken before resolving, because both deadlines below count from here. Time spent on
    // resolving and on authored rows is thus taken from the terrain walk's share, which bounds the
    // preview as a whole.
    const double Start = FPlatformTime::Seconds();
    FString Value = Option.Value;
    const FRZ_ConsoleValueResult Resolved = ResolveValue(Context, Value);
    // If resolving fails, the value is used as it stands, so the terrain search below still runs
    // with the text of the option.
    if (Resolved.bValid) Value = Resolved.Value;

    BuildWorldPreview(Context, Value, [&](UWorld& World, APlayerController& Player) {
        // Authored rows stop at 100 rows or once their time is spent.
        const auto AddAuthored = [&](const FString& Label, const FString& Detail) {
            // Once a limit is hit, later authored rows are dropped too, since neither the row
            // count nor the elapsed time goes back down. The callers can keep calling without
            // checking.
            if (Rows.Num() >= AuthoredRowLimit || FPlatformTime::Seconds() > Start + AuthoredRowSeconds)
            {
                bLimited = true;
                return;
            }
            Add(Label, Detail, 0);
        };
        // Chooses the collection that belongs to the asset type. A type outside these three, or a
        // collection that is not assigned, adds no row.
        const auto Describe = [&](const FAssetType& Type, const TCHAR* Placement) {
            switch (Type.AssetType)
            {
            case EAssetTypeEnum::Resource:
                if (const UResourceCollectionPrimaryDataAsset* Resources = Type.Resources)
                {
                    AddAuthored(Resources->GetName(), FString::Printf(TEXT("%s | %d resource choices"), Placement, Resources->Resources.Num()));
                    for (const FPCGResourceSpawnerData& Entry : Resources->Resources)
                    {
                        // The weight is shown as authored, not as a percentage. A collection with
                        // two resources gives three rows: its own and one for each resource.
                        AddAuthored(Entry.Resource ? Entry.Resource->GetName() : FString(TEXT("Unassigned resource")), FString::Printf(TEXT("Weight %g"), Entry.Weight));
                    }
                }
                break;
            case EAssetTypeEnum::Assembly:
                if (const UPCGAssemblyCollectionPrimaryDataAsset* Assemblies = Type.Assemblies)
                {
                    AddAuthored(Assemblies->GetName(), FString::Printf(TEXT("%s | %d assembly choices"), Placement, Assemblies->PCGAssemblies.Num()));
                }
                break;
            case EAssetTypeEnum::Mesh:
                if (const UPCGMicroBiomeMeshCollection* Meshes = Type.Meshes) AddAuthored(Meshes->GetName(), FString(Placement) + TEXT(" | Scenery mesh collection"));
                break;
            }
        };
        const auto DescribeWildcard = [&](const FWildcardAssetType& Wildcard, const TCHAR* Placement) {
            FAssetType Type;
            // Copies the part that the two structs share into a plain FAssetType, so that
            // wildcards go through Describe as well and need no second switch.
            static_cast<FWildcardAssetType&>(Type) = Wildcard;
            Describe(Type, Placement);
        };

        const UPCGMicroBiomeDataCollection* Biome = Cast<UPCGMicroBiomeDataCollection>(Asset);
        // Without a readable asset just this one row is added. The terrain part below still runs,
        // as it depends on the value and not on the asset.
        if (!Biome || !IsValid(Biome))
        {
            Add(TEXT("Biome details unavailable"), TEXT("The selected authored biome could not be read."), 0);
        }
        else
        {
            AddAuthored(Biome->DisplayName.IsEmpty() ? Biome->GetName() : Biome->DisplayName.ToString(), Biome->Description.ToString());
            AddAuthored(Biome->IsWaterBiome ? TEXT("Water biome") : TEXT("Land biome"), Biome->BiomeTags.ToStringSimple());
            AddAuthored(TEXT("Difficulty"), RZ_ConsoleWorldAssetText::DifficultyText(Biome->Difficulty));
            const URZ_MicrobiomeActorPopulationSettings* Population = Biome->ActorPopulationSettings;
            AddAuthored(TEXT("Population"), Population ? TEXT("Authored target density; actual spawns depend on area, scaling and conditions.") : TEXT("No population settings"));
            if (Population)
            {
                for (const FRZ_MicrobiomePopulatorEntry& Populator : Population->Populators)
                {
                    AddAuthored(RZ_ConsoleWorldAssetText::ArchetypeName(Populator.ArchetypeSettings), FString::Printf(TEXT("%g actors / km2 (target)"), Populator.ActorsPerKilometerSquared));
                }
            }
            AddAuthored(TEXT("Resources and scenery"), TEXT("Enabled placement groups and their authored choices; weights are not guaranteed yields."));
            for (const FPCGMicroBiomeAssetCollectionData& Group : Biome->MicroBiomeAssets)
            {
                // A disabled group is skipped as a whole, including its wildcards, its children
                // and their wildcards.
                if (!Group.Enabled) continue;
                Describe(Group.AssetType, TEXT("Main placement"));
                for (const FPCGWildcardEntry& Wildcard : Group.WildcardEntries) DescribeWildcard(Wildcard.AssetType, TEXT("Wildcard placement"));
                for (const FPCGChildEntry& Child : Group.ChildEntries)
                {
                    Describe(Child.AssetType, TEXT("Child placement"));
                    for (const FPCGWildcardEntry& Wildcard : Child.WildcardEntries) DescribeWildcard(Wildcard.AssetType, TEXT("Child wildcard placement"));
                }
            }
        }

        // The stamp origins of the terrain whose metadata names contain the value.
        const bool bAuthoredLimited = bLimited;
        // The flag is put aside and cleared so that it speaks for the terrain walk alone while the
        // "no matches" text is chosen. If authored rows were cut off but the terrain was walked to
        // its end without a match, the text still says that there are no origins in this world.
        bLimited = false;
        int32 Matches = 0;
        const bool bWalkedAll = RZ_ConsoleWorldAssetText::WalkTerrainStamps(World, Start + TerrainScanSeconds, TerrainScanStamps,
                                                                             [&](const RZ_ConsoleWorldAssetText::FBiomeStamp& Stamp) {
                                                                                 // Part of a name is enough and letter case is
                                                                                 // ignored: "forest" matches both "DeepForest" and
                                                                                 // "ForestEdge". Returning true moves on to the next
                                                                                 // stamp.
                                                                                 if (!Stamp.Metadata->GetName().Contains(Value, ESearchCase::IgnoreCase)) return true;
                                                                                 // Tested before the row is added, so the flag is set
                                                                                 // by the first match beyond the limit. Exactly
                                                                                 // StampRowLimit matches leave it unset.
                                                                                 if (Matches >= StampRowLimit)
                                                                                 {
                                                                                     bLimited = true;
                                                                                     return false;
                                                                                 }
                                                                                 // Matches is raised after use, so the rows are
                                                                                 // numbered from 0, in the order of the walk.
                                                                                 Add(FString::Printf(TEXT("Index %d"), Matches++), PositionText(Stamp.Origin), 0);
                                                                                 return true;
                                                                             });
        // Covers a walk that ended on time or stamp count, where the callback had no chance to set
        // the flag.
        if (!bWalkedAll) bLimited = true;
        if (Matches == 0)
        {
            Add(Value, bLimited ? TEXT("No matches inspected before the scan limit.") : TEXT("No matching biome origins in this local world."), 0);
        }
        // Joins both results, so the preview counts as limited if either the authored rows or the
        // terrain walk was cut short.
        bLimited = bLimited || bAuthoredLimited;
        Add(TEXT("Selection rule"), TEXT("Biome names use substring matching. Coordinates are stamp origins; teleport adds 1 m vertically."), 0);
    });
}
