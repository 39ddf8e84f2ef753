/*
 * Turns the population settings attached to locations into actor budgets for grid cells, and then
 * into the points where those actors can stand. The budget provider lists the matching populators
 * of the locations inside a cell, each with a drawn count and a payload naming its location. The
 * spawn point resolver reads such a list back out of the request, follows each payload to its
 * location and offers the spatial points within that location's bounds. Both answer through a
 * delegate even when they have nothing to give, so the asking side is not left waiting.
 */
#include "ActorPopulation/RZ_LocationPopulation.h"

#include "Engine/World.h"
#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"
#include "Math/RandomStream.h"
#include "Misc/Crc.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_Location.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_PopulatorCountRange)
    .Property("LowerBound", &FRZ_PopulatorCountRange::LowerBound, CPF_Edit)
    .Property("UpperBound", &FRZ_PopulatorCountRange::UpperBound, CPF_Edit);
IMPLEMENT_STRUCT(FRZ_POIPopulatorEntry).Super<FRZ_PopulatorArchetypeEntry>().Property("CountRange", &FRZ_POIPopulatorEntry::CountRange, CPF_Edit);
IMPLEMENT_CLASS(URZ_POIActorPopulationSettings).Property("Populators", &ThisClass::Populators, CPF_Edit);
IMPLEMENT_CLASS(URZ_PopulationDensity_LocationFragment)
    .Property("Difficulty", &ThisClass::Difficulty, CPF_Edit)
    .Property("PopulationSettings", &ThisClass::PopulationSettings, CPF_Edit);
// Not editable: the provider fills it in, and the resolver needs it to get from a budget entry
// back to its location.
IMPLEMENT_STRUCT(FRZ_Location_BudgetSourcePayload).Property("Location", &FRZ_Location_BudgetSourcePayload::Location);
IMPLEMENT_CLASS(URZ_Location_ActorBudgetProvider);
IMPLEMENT_CLASS(URZ_Location_SpawnPointResolver);

namespace
{
// Gives null when the location is null, has no density fragment, or has a fragment without
// settings, so callers need a single check for all three.
const URZ_POIActorPopulationSettings* PopulationOf(const URZ_Location* Location)
{
    const URZ_PopulationDensity_LocationFragment* Fragment =
        Location ? Cast<URZ_PopulationDensity_LocationFragment>(Location->GetFragment(URZ_PopulationDensity_LocationFragment::StaticClass())) : nullptr;
    return Fragment ? Fragment->PopulationSettings.Get() : nullptr;
}
}

URZ_Location_ActorBudgetProvider::URZ_Location_ActorBudgetProvider()
{
    ProviderTag = TarnwickGameplayTags::ActorBudgetSource_Location;
}

// Both bounds are inclusive. With 2 and 5 there are 4 possible values, so a fraction of 0.6 gives
// 2.4, cut to 2, and the count is 4. The seed holds neither the range nor the populator, so equal
// ranges at one location draw equal counts.
int32 URZ_Location_ActorBudgetProvider::DrawCount(const FRZ_PopulatorCountRange& Range, FIntPoint Cell, const FVector& LocationPosition)
{
    const int32 Lower = Range.LowerBound;
    const int32 Upper = Range.UpperBound;
    // Equal bounds need no draw. An upper bound below the lower one, such as 5 and 4, leaves no
    // values to choose from, so the lower bound stands.
    if (Lower == Upper || Upper - Lower + 1 <= 0) return Lower;
    // Seeded by the cell and the position, so the same world counts the same in every run.
    const double Position[3] = {LocationPosition.X, LocationPosition.Y, LocationPosition.Z};
    const uint32 Seed = HashCombine(GetTypeHash(Cell), FCrc::MemCrc32(Position, sizeof(Position), 0));
    const FRandomStream Stream(static_cast<int32>(Seed));
    return Lower + FMath::TruncToInt32(Stream.GetFraction() * static_cast<float>(Upper - Lower + 1));
}

void URZ_Location_ActorBudgetProvider::ResolveCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnProviderBudgetResolved OnResolved)
{
    FRZ_CellBudgetList List;
    UWorld* World = GetWorld();
    const URZ_LocationsWorldSubsystem* Locations = World ? World->GetSubsystem<URZ_LocationsWorldSubsystem>() : nullptr;
    if (Locations && ActorType)
    {
        const FVector2D Centre = URZ_ActorGridBlueprintFunctionLibrary::GetLocationForGridCoordinates(Cell);
        const FBox2D Bounds = URZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(Cell);
        TArray<URZ_Location*> Found;
        // A coarse pick only. The corners of a square cell lie about 0.71 of its size from the
        // centre, so a radius of a whole cell size overshoots it in the plane, and the bounds test
        // below makes the exact cut.
        Locations->GetLocationsWithinRadius(FVector(Centre.X, Centre.Y, 0.0), static_cast<float>(URZ_ActorGridBlueprintFunctionLibrary::GetCellSize()), Found);
        for (URZ_Location* Location : Found)
        {
            // A null location is given the origin, which may well lie in the cell, but
            // PopulationOf then returns null and the entry is skipped.
            const FVector Position = Location ? Location->GetWorldPosition() : FVector::ZeroVector;
            // Half-open: a location on a shared edge belongs to exactly one cell.
            const bool bInCell = Position.X >= Bounds.Min.X && Position.X < Bounds.Max.X && Position.Y >= Bounds.Min.Y && Position.Y < Bounds.Max.Y;
            const URZ_POIActorPopulationSettings* Population = bInCell ? PopulationOf(Location) : nullptr;
            if (!Population) continue;
            for (const FRZ_POIPopulatorEntry& Populator : Population->Populators)
            {
                if (!URZ_ActorArchetypeSettings::IsOfActorType(Populator.ArchetypeSettings, ActorType->Tag)) continue;
                FRZ_Location_BudgetSourcePayload Payload;
                Payload.Location = Location;
                List.Entries.Add(Populator.ArchetypeHandle,
                                 FRZ_CellBudgetListEntry(Populator.ArchetypeSettings->GetDefaultObject<URZ_ActorArchetypeSettings>(),
                                                         FInstancedStruct::Make(Payload), DrawCount(Populator.CountRange, Cell, Position)));
            }
        }
    }
    // Reached on every path: without a world, a locations subsystem or an actor type, the list
    // goes out empty.
    OnResolved.ExecuteIfBound(Cell, ProviderTag, List);
}

URZ_Location_SpawnPointResolver::URZ_Location_SpawnPointResolver()
{
    ProviderTag = TarnwickGameplayTags::ActorBudgetSource_Location;
}

void URZ_Location_SpawnPointResolver::ResolveSpawnTransforms(const FRZ_SpawnTransformRequest& Request)
{
    TArray<FRZ_ArchetypeSpawnTransforms> Groups;
    UWorld* World = GetWorld();
    const URZ_SpatialPointsWorldSubsystem* Points = World ? World->GetSubsystem<URZ_SpatialPointsWorldSubsystem>() : nullptr;
    const URZ_ActorTypeSettings* Type = Request.ActorTypeSettings.Get();
    const FRZ_CellBudgetList* List = Request.Budget ? Request.Budget->ProviderLists.Find(Request.ProviderTag) : nullptr;
    if (List)
    {
        for (const auto& Pair : List->Entries)
        {
            // Added before the checks below, so each budget entry gets a group, if need be one
            // without transforms.
            FRZ_ArchetypeSpawnTransforms& Group = Groups.AddDefaulted_GetRef();
            Group.ArchetypeHandle = Pair.Key;
            const FRZ_Location_BudgetSourcePayload* Payload = Pair.Value.Payload.GetPtr<FRZ_Location_BudgetSourcePayload>();
            const URZ_Location* Location = Payload ? Payload->Location.Get() : nullptr;
            const URZ_POIActorPopulationSettings* Population = PopulationOf(Location);
            if (!Population || !Points || !Type) continue;
            for (const FRZ_POIPopulatorEntry& Populator : Population->Populators)
            {
                if (!URZ_ActorArchetypeSettings::IsOfActorType(Populator.ArchetypeSettings, Type->Tag)) continue;
                TArray<FRZ_SpatialPoint> Found;
                Points->QuerySpatialPoints(Location->GetLocationBounds(), Found);
                // Only the centre of the point's bounds is used; the rotation stays identity and
                // the scale one.
                for (const FRZ_SpatialPoint& Point : Found) Group.Transforms.Add(FTransform(Point.Bounds.GetCenter()));
            }
        }
    }
    Request.OnResolved.ExecuteIfBound(Request.Cell, Request.ProviderTag, Groups);
}
