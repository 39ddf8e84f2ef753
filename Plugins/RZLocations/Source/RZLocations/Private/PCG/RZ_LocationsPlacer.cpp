/*
 * Implements a PCG node that turns input points into placed locations. PrepareDataInternal first
 * loads the biome and location type assets; ExecuteInternal then resolves them from memory,
 * gathers candidate points per biome and hands the location types, in priority order, to
 * PlaceLocations. Accepted points go to the output and are registered with the world subsystem,
 * which is also asked about spacing and overlap, so earlier placements can block later ones. The
 * managed component collects the registered locations of the run.
 */
#include "PCG/RZ_LocationsPlacer.h"

#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_ManagedLocationComponent.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGManagedResource.h"
#include "PCGPoint.h"
#include "RZLocationsLog.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_WorldStart.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"

#include <algorithm>
#include <cmath>

// The pin declarations and the data lookup in ExecuteInternal share these labels; a label changed
// in just one place would leave the node without its points.
const FName URZ_LocationsPlacer::PointsPinLabel(TEXT("Points"));
const FName URZ_LocationsPlacer::LocationsPinLabel(TEXT("Locations"));
const FName URZ_LocationsPlacer::LocationAssetAttributeName(TEXT("LocationAsset"));
const FPrimaryAssetType URZ_LocationsPlacer::BiomeAssetType(TEXT("VoxelFloatMetadata"));

namespace
{
// The ids of a type under every primary asset type given, without repeating a path.
TArray<FPrimaryAssetId> GatherIds(const TArray<FPrimaryAssetType>& Types)
{
    TArray<FPrimaryAssetId> Ids;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager)
    {
        return Ids;
    }
    TArray<FSoftObjectPath> Seen;
    for (const FPrimaryAssetType& Type : Types)
    {
        TArray<FPrimaryAssetId> TypeIds;
        Manager->GetPrimaryAssetIdList(Type, TypeIds);
        for (const FPrimaryAssetId& Id : TypeIds)
        {
            const FSoftObjectPath Path = Manager->GetPrimaryAssetPath(Id);
            if (!Seen.Contains(Path))
            {
                Seen.Add(Path);
                Ids.Add(Id);
            }
        }
    }
    return Ids;
}

// Biomes may be listed under the fixed type name or under the name of their class. The second is
// added only if it differs, so the same list is not scanned twice.
TArray<FPrimaryAssetType> BiomeAssetTypes()
{
    TArray<FPrimaryAssetType> Types{URZ_LocationsPlacer::BiomeAssetType};
    const FPrimaryAssetType ClassNamed(UVoxelFloatMetadata::StaticClass()->GetFName());
    if (ClassNamed != URZ_LocationsPlacer::BiomeAssetType)
    {
        Types.Add(ClassNamed);
    }
    return Types;
}

// Resolves the hand-picked ids to paths in the order of the list, dropping ids without a path and
// repeats. Loading and execution both use it, so they agree on which types are meant.
TArray<FSoftObjectPath> ListedLocationTypePaths(const URZ_LocationsPlacer& Settings)
{
    TArray<FSoftObjectPath> Paths;
    if (UAssetManager* Manager = UAssetManager::GetIfInitialized())
    {
        for (const FPrimaryAssetId& Id : Settings.LocationsToPlace)
        {
            const FSoftObjectPath Path = Manager->GetPrimaryAssetPath(Id);
            if (!Path.IsNull())
            {
                Paths.AddUnique(Path);
            }
        }
    }
    return Paths;
}

// Settings can also arrive as input data, so those are searched when the context yields none of
// this class. Null means neither source had them.
const URZ_LocationsPlacer* FindSettings(const FPCGContext& Context)
{
    if (const URZ_LocationsPlacer* Settings = Context.GetInputSettings<URZ_LocationsPlacer>())
    {
        return Settings;
    }
    for (const FPCGTaggedData& Input : Context.InputData.TaggedData)
    {
        if (const URZ_LocationsPlacer* Settings = Cast<URZ_LocationsPlacer>(Input.Data))
        {
            return Settings;
        }
    }
    return nullptr;
}

// Degrees between the point's up axis and world up.
double SlopeDegrees(const FPCGPoint& Point)
{
    const FVector Up = Point.Transform.GetRotation().RotateVector(FVector::UpVector);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN, and a NaN slope would pass the steepness test because its comparison is false. An
    // upright point gives dot 1 and 0 degrees, one lying on its side dot 0 and 90 degrees.
    const double Dot = FMath::Clamp(FVector::DotProduct(Up, FVector::UpVector), -1.0, 1.0);
    return FMath::RadiansToDegrees(std::acos(Dot));
}

// The start point target distances are measured from: the world's start as world creation takes it
// (the registered player starts, else the actor tagged "StartPOI"); the origin without one.
FVector FindStartPoint(const UObject* WorldContext)
{
    FVector Start = FVector::ZeroVector;
    FString Source;
    // The context's world, or that of the first outer that has one (the managed resource's component).
    const UWorld* World = nullptr;
    for (const UObject* Object = WorldContext; Object && !World; Object = Object->GetOuter()) World = Object->GetWorld();
    return RZ_WorldStart::Find(World, Start, Source) ? Start : FVector::ZeroVector;
}

// Asks for listeners anew on each call, unlike ExecuteInternal, which samples this once at its
// start. A listener that joins during a run can therefore get results without the events that
// precede them.
void RaiseResult(URZ_ManagedLocationComponent& Managed, const URZ_LocationPrimaryDataAsset* Type, ERZ_LocationPlacementResult Result)
{
    if (FRZ_LocationsDebugDelegates::IsListening())
    {
        FRZ_LocationsDebugDelegates::OnPlacementResult().Broadcast(&Managed, Type, Result);
    }
}
}

TArray<FPCGPinProperties> URZ_LocationsPlacer::InputPinProperties() const
{
    // The two flags allow several connections and several data items on the pin, which is why
    // ExecuteInternal works on an array of inputs.
    return {FPCGPinProperties(PointsPinLabel, EPCGDataType::Point, true, true)};
}

TArray<FPCGPinProperties> URZ_LocationsPlacer::OutputPinProperties() const
{
    return {FPCGPinProperties(LocationsPinLabel, EPCGDataType::Point)};
}

FPCGElementPtr URZ_LocationsPlacer::CreateElement() const
{
    return MakeShared<FRZ_LocationsPlacerElement>();
}

// Appends to OutPaths without clearing it, so calls for several types can fill one array. Repeats
// are not filtered here; PrepareDataInternal does that before loading.
void FRZ_LocationsPlacerElement::GatherResourcePaths(FPrimaryAssetType PrimaryAssetType, TArray<FSoftObjectPath>& OutPaths)
{
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager)
    {
        return;
    }
    TArray<FPrimaryAssetId> Ids;
    Manager->GetPrimaryAssetIdList(PrimaryAssetType, Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        const FSoftObjectPath Path = Manager->GetPrimaryAssetPath(Id);
        if (!Path.IsNull())
        {
            OutPaths.Add(Path);
        }
    }
}

// Called again until it returns true. The first call starts the load and bLoadRequested keeps
// later calls from starting another; they merely poll the handle.
bool FRZ_LocationsPlacerElement::PrepareDataInternal(FPCGContext* InContext) const
{
    FRZ_LocationsPlacerContext* Context = static_cast<FRZ_LocationsPlacerContext*>(InContext);
    if (!Context->bLoadRequested)
    {
        Context->bLoadRequested = true;
        const URZ_LocationsPlacer* Settings = FindSettings(*Context);
        TArray<FSoftObjectPath> Paths;
        for (const FPrimaryAssetType& Type : BiomeAssetTypes())
        {
            GatherResourcePaths(Type, Paths);
        }
        // Must select the same location types as ExecuteInternal, which does not load anything
        // itself: a type left out here would be skipped there unless something else had it in
        // memory.
        if (Settings && Settings->ManuallyAddLocations)
        {
            Paths.Append(ListedLocationTypePaths(*Settings));
        }
        else
        {
            GatherResourcePaths(URZ_LocationPrimaryDataAsset::LocationAssetType, Paths);
        }
        TArray<FSoftObjectPath> Unique;
        for (const FSoftObjectPath& Path : Paths)
        {
            Unique.AddUnique(Path);
        }
        if (!Unique.IsEmpty() && UAssetManager::IsInitialized())
        {
            // The first false tells the streamable manager not to hold the handle itself, so it is
            // the handle in the context that keeps the loaded assets referenced until execution.
            Context->LoadHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(MoveTemp(Unique), FStreamableDelegate(),
                                                                                        FStreamableManager::DefaultAsyncLoadPriority, false, false,
                                                                                        TEXT("LocationsPlacer"));
        }
    }
    // No handle means there was nothing to wait for. The test is for loading in progress rather
    // than for success, so a load that ends without all its assets does not stall the graph.
    return !Context->LoadHandle || !Context->LoadHandle->IsLoadingInProgress();
}

bool FRZ_LocationsPlacerElement::ExecuteInternal(FPCGContext* Context) const
{
    const URZ_LocationsPlacer* Settings = FindSettings(*Context);
    UPCGComponent* Component = Context->SourceComponent.Get();
    // Returning true marks the element as finished, here with no output and nothing registered.
    if (!Settings || !IsValid(Component))
    {
        return true;
    }
    UAssetManager* Manager = UAssetManager::GetIfInitialized();

    // Biomes and location types that are in memory and of the right class, in the manager's order.
    TArray<const UVoxelFloatMetadata*> Biomes;
    TArray<URZ_LocationPrimaryDataAsset*> LocationTypes;
    if (Manager)
    {
        for (const FPrimaryAssetId& Id : GatherIds(BiomeAssetTypes()))
        {
            if (const UVoxelFloatMetadata* Biome = Manager->GetPrimaryAssetObject<UVoxelFloatMetadata>(Id))
            {
                Biomes.Add(Biome);
            }
        }
        if (Settings->ManuallyAddLocations)
        {
            for (const FSoftObjectPath& Path : ListedLocationTypePaths(*Settings))
            {
                // ResolveObject finds objects already in memory and does not load, so a listed
                // type that failed to load drops out here.
                if (URZ_LocationPrimaryDataAsset* Type = Cast<URZ_LocationPrimaryDataAsset>(Path.ResolveObject()))
                {
                    LocationTypes.Add(Type);
                }
            }
        }
        else
        {
            for (const FPrimaryAssetId& Id : GatherIds({URZ_LocationPrimaryDataAsset::LocationAssetType}))
            {
                if (URZ_LocationPrimaryDataAsset* Type = Manager->GetPrimaryAssetObject<URZ_LocationPrimaryDataAsset>(Id))
                {
                    LocationTypes.AddUnique(Type);
                }
            }
        }
    }

    const TArray<const UPCGPointData*> Inputs = Context->InputData.GetPointInputsByPin(URZ_LocationsPlacer::PointsPinLabel);

    // The resources the component releases when it cleans up or generates again.
    UPCGManagedComponentList* ComponentList = NewObject<UPCGManagedComponentList>(Component);
    Component->AddToManagedResources(ComponentList);
    URZ_ManagedLocationComponent* Managed = NewObject<URZ_ManagedLocationComponent>(Component);
    // May be null. Points are then still written to the output, but nothing is registered and the
    // spacing and overlap rules are skipped.
    URZ_LocationsWorldSubsystem* Subsystem = URZ_LocationsWorldSubsystem::Get(Component);
    Managed->LocationsSubsystem = Subsystem;
    Component->AddToManagedResources(Managed);
    const bool bListening = FRZ_LocationsDebugDelegates::IsListening();
    if (bListening)
    {
        FRZ_LocationsDebugDelegates::OnManagedComponentCreated().Broadcast(Managed, Settings);
    }

    UPCGPointData* Output = Context->NewData<UPCGPointData>();
    // The output carries the attributes of every input, taken in turn (the first input's where two
    // share a name); every accepted point gets an entry of its own.
    for (const UPCGPointData* Input : Inputs)
    {
        if (Input && Input->ConstMetadata() && Output->MutableMetadata()) Output->MutableMetadata()->AddAttributes(*Input->ConstMetadata());
    }
    // Added before any placement, so the early return further down still delivers an output, with
    // no points in it.
    Context->OutputData.Add(Output, URZ_LocationsPlacer::LocationsPinLabel);

    // Candidates per biome, in biome order.
    TArray<FRZ_BiomeCandidateEntry> Entries;
    Entries.Reserve(Biomes.Num());
    for (const UVoxelFloatMetadata* Biome : Biomes)
    {
        const FName BiomeName = Biome->GetFName();
        // Entries are keyed by name because the sample attribute on the points is found by that
        // same name. Biomes with equal names share one entry.
        FRZ_BiomeCandidateEntry* Entry = Entries.FindByPredicate([BiomeName](const FRZ_BiomeCandidateEntry& Existing) { return Existing.BiomeName == BiomeName; });
        if (!Entry)
        {
            Entry = &Entries.AddDefaulted_GetRef();
            Entry->BiomeName = BiomeName;
        }
        for (const UPCGPointData* Input : Inputs)
        {
            const UPCGMetadata* Metadata = Input ? Input->ConstMetadata() : nullptr;
            const FPCGMetadataAttribute<float>* Attribute = Metadata ? Metadata->GetConstTypedAttribute<float>(BiomeName) : nullptr;
            // An input without a float attribute named after the biome is rejected whole, even
            // when placement is forced. Listeners get one event carrying the point count, say 500,
            // whereas points below the minimum sample are reported one by one with a count of 1.
            if (!Attribute)
            {
                if (bListening)
                {
                    FRZ_LocationsDebugDelegates::OnCandidateRejected().Broadcast(Managed, BiomeName, true, Input ? Input->GetNumPoints() : 0);
                }
                continue;
            }
            for (const FPCGPoint& Point : Input->GetPoints())
            {
                const float Sample = Attribute->GetValueFromItemKey(Point.MetadataEntry);
                if (Settings->ForcePlaceLocations || Sample >= URZ_LocationsPlacer::MinBiomeSample)
                {
                    // Stores a pointer into the input's point array, not a copy, so the inputs
                    // must stay unchanged until placement is over.
                    Entry->Candidates.Add(&Point);
                }
                else if (bListening)
                {
                    FRZ_LocationsDebugDelegates::OnCandidateRejected().Broadcast(Managed, BiomeName, false, 1);
                }
            }
            // Orders the candidates gathered so far by distance from the world origin. Repeating
            // the sort after each contributing input merges the inputs into one order, and
            // stability keeps equally distant points in the order they came in.
            std::stable_sort(Entry->Candidates.begin(), Entry->Candidates.end(), [](const FPCGPoint* A, const FPCGPoint* B)
                             { return A->GetLocation().SizeSquared() < B->GetLocation().SizeSquared(); });
        }
        for (URZ_LocationPrimaryDataAsset* Type : LocationTypes)
        {
            // Types that name no biome are not recorded here; the placement loop below matches
            // them with every entry instead.
            if (Type->Biomes.Contains(Biome))
            {
                Entry->LocationTypes.AddUnique(Type);
            }
        }
    }

    // Lower Priority values go first and so get first pick of the ground: a type with priority 1
    // is placed before one with 5. Equal priorities fall back to the path name, which makes the
    // order independent of how the asset manager lists the types.
    std::stable_sort(LocationTypes.begin(), LocationTypes.end(), [](const URZ_LocationPrimaryDataAsset* A, const URZ_LocationPrimaryDataAsset* B)
                     {
                         if (A->Priority != B->Priority)
                         {
                             return A->Priority < B->Priority;
                         }
                         return A->GetPathName().Compare(B->GetPathName(), ESearchCase::IgnoreCase) < 0;
                     });

    // Has to come after the inputs' attributes were copied, since one of them may already use this
    // name. The attribute is then passed by reference to PlaceLocations, which needs it to exist.
    FPCGMetadataAttribute<FSoftObjectPath>* LocationAssetAttribute =
        Output->MutableMetadata()->CreateAttribute<FSoftObjectPath>(URZ_LocationsPlacer::LocationAssetAttributeName, FSoftObjectPath());
    if (!LocationAssetAttribute)
    {
        UE_LOG(LogRZLocations, Error, TEXT("The placer's input has a %s attribute of another type; nothing is placed"),
               *URZ_LocationsPlacer::LocationAssetAttributeName.ToString());
        return true;
    }

    TMap<const URZ_LocationPrimaryDataAsset*, TArray<const FPCGPoint*>> PlacedPoints;
    for (URZ_LocationPrimaryDataAsset* Type : LocationTypes)
    {
        if (bListening)
        {
            FRZ_LocationsDebugDelegates::OnPlacementEntry().Broadcast(Managed, Type);
        }
        // Listing a type by hand overrides its enabled flag and the check for levels. For types
        // skipped here, listeners have seen the entry event but get no done event.
        if (!Settings->ManuallyAddLocations && !(Type->IsEnabled && Type->HasAnyLevel()))
        {
            continue;
        }
        // Taking addresses is fine at this point because Entries is complete and no longer grows;
        // adding to it later could move its elements.
        TArray<FRZ_BiomeCandidateEntry*> TypeEntries;
        for (FRZ_BiomeCandidateEntry& Entry : Entries)
        {
            if (Type->Biomes.IsEmpty() || Entry.LocationTypes.Contains(Type))
            {
                TypeEntries.Add(&Entry);
            }
        }
        if (bListening)
        {
            TArray<const FRZ_BiomeCandidateEntry*> Gathered;
            for (const FRZ_BiomeCandidateEntry* Entry : TypeEntries)
            {
                Gathered.Add(Entry);
            }
            FRZ_LocationsDebugDelegates::OnCandidatesGathered().Broadcast(Managed, Type, Gathered);
        }
        if (TypeEntries.IsEmpty())
        {
            continue;
        }
        if (Type->MaxAmount < 0)
        {
            UE_LOG(LogRZLocations, Warning, TEXT("Location type %s has a negative MaxAmount (%d); it is not placed"), *Type->GetName(), Type->MaxAmount);
        }
        // This reference points into the map, so nothing may be added to PlacedPoints while it is
        // in use. PlaceLocations receives the map as well but leaves it untouched.
        TArray<const FPCGPoint*>& TypePlaced = PlacedPoints.FindOrAdd(Type);
        // Keeps the reservations from shrinking on a negative amount: -3 becomes 0. PlaceLocations
        // then returns at once for such a type, and the done event reports no new points.
        const int32 MaxAmount = FMath::Max(0, Type->MaxAmount);
        TypePlaced.Reserve(TypePlaced.Num() + MaxAmount);
        Output->GetMutablePoints().Reserve(Output->GetNumPoints() + MaxAmount);
        PlaceLocations(PlacedPoints, Type, TypePlaced, TypeEntries, *Output, *LocationAssetAttribute, ComponentList, *Managed, *Settings);
        if (bListening)
        {
            FRZ_LocationsDebugDelegates::OnPlacementDone().Broadcast(Managed, Type, TypePlaced.Num());
        }
    }

    // New locations near a gen source come in now rather than on the next frame, whether streaming
    // is on or not.
    if (Subsystem)
    {
        Subsystem->ProcessGenSources();
    }
    return true;
}

// Works through the biome entries in turn and tests each candidate against the type's rules until
// the cap is met. The cap spans the entries: with MaxAmount 3, two points from the first biome
// leave room for one from the second.
void FRZ_LocationsPlacerElement::PlaceLocations(TMap<const URZ_LocationPrimaryDataAsset*, TArray<const FPCGPoint*>>& PlacedPoints,
                                                URZ_LocationPrimaryDataAsset* LocationType, TArray<const FPCGPoint*>& TypePlacedPoints,
                                                const TArray<FRZ_BiomeCandidateEntry*>& CandidateEntries, UPCGPointData& OutputData,
                                                FPCGMetadataAttribute<FSoftObjectPath>& LocationAssetAttribute, const UObject* WorldContext,
                                                URZ_ManagedLocationComponent& ManagedComponent, const URZ_LocationsPlacer& Settings) const
{
    (void)PlacedPoints;
    // A negative amount is invalid asset data (reported by the caller); 0 places every candidate that
    // passes the rules.
    if (!LocationType || LocationType->MaxAmount < 0)
    {
        return;
    }
    URZ_LocationsWorldSubsystem* Subsystem = ManagedComponent.LocationsSubsystem;
    const FVector Start = FindStartPoint(WorldContext);
    const URZ_LocationPrimaryDataAsset& Type = *LocationType;
    const FSoftObjectPath TypePath(LocationType);

    for (FRZ_BiomeCandidateEntry* Entry : CandidateEntries)
    {
        if (Type.UseTargetDistanceFromStart)
        {
            const float Target = Type.TargetDistanceFromStart;
            // Scores a point by how far its horizontal distance from the start misses the target;
            // height is ignored. For a target of 1000, points at 200, 900 and 1300 score 800, 100
            // and 300, so they are tried in the order 900, 1300, 200.
            auto Score = [&Start, Target](const FPCGPoint* Point)
            {
                const FVector Delta = Point->GetLocation() - Start;
                const float Horizontal = static_cast<float>(std::sqrt(Delta.X * Delta.X + Delta.Y * Delta.Y));
                return std::fabs(Horizontal - Target);
            };
            std::stable_sort(Entry->Candidates.begin(), Entry->Candidates.end(),
                             [&Score](const FPCGPoint* A, const FPCGPoint* B) { return Score(A) < Score(B); });
        }
        for (const FPCGPoint* Candidate : Entry->Candidates)
        {
            const FPCGPoint& Point = *Candidate;
            const FVector Position = Point.GetLocation();
            RaiseResult(ManagedComponent, LocationType, ERZ_LocationPlacementResult::Attempt);
            if (!Settings.ForcePlaceLocations)
            {
                // Attempt doubles as "no rejection". The chain stops at the first broken rule, so
                // listeners get at most one reason per candidate, and the subsystem queries run
                // only for points that passed the simpler tests.
                ERZ_LocationPlacementResult Rejection = ERZ_LocationPlacementResult::Attempt;
                // Measured in three dimensions from the world origin, not from the start point
                // used for the target distance.
                if (Type.UseMinDistanceFromCenter && Position.Size() < Type.MinDistanceFromCenter)
                {
                    Rejection = ERZ_LocationPlacementResult::TooCloseToCenter;
                }
                else if (SlopeDegrees(Point) > Type.SlopeTolerance)
                {
                    Rejection = ERZ_LocationPlacementResult::TooSteep;
                }
                else if (Type.UseMinZ && Position.Z < Type.MinZ)
                {
                    Rejection = ERZ_LocationPlacementResult::BelowMinZ;
                }
                else if (Type.MaxAmount > 1 && Subsystem && Subsystem->IsCloseToLocationType(LocationType, Position, Type.DistanceToSimilar))
                {
                    Rejection = ERZ_LocationPlacementResult::TooCloseToSimilar;
                }
                else if (Subsystem && Subsystem->IsIntersectingWithAnyLocation(Type.LevelBounds.TransformBy(Point.Transform)))
                {
                    Rejection = ERZ_LocationPlacementResult::IntersectsLocation;
                }
                if (Rejection != ERZ_LocationPlacementResult::Attempt)
                {
                    RaiseResult(ManagedComponent, LocationType, Rejection);
                    continue;
                }
            }

            // Works on a copy because the input points are const and may be tried again for other
            // types.
            FPCGPoint Placed = Point;
            if (Type.LevelBounds.IsValid)
            {
                // Local bounds: the point's transform carries them to the type's extent at the placement.
                Placed.SetLocalBounds(Type.LevelBounds);
            }
            // With an entry of its own, writing the asset path for this point cannot alter the
            // value of another.
            Placed.MetadataEntry = OutputData.MutableMetadata()->AddEntry();
            LocationAssetAttribute.SetValue(Placed.MetadataEntry, TypePath);
            OutputData.GetMutablePoints().Add(Placed);
            // Keeps the input point, whose address is stable, rather than the output copy, which
            // may move when the output array grows.
            TypePlacedPoints.Add(Candidate);
            if (Subsystem)
            {
                // Registering right away lets the subsystem take this location into account for
                // the next candidate. If no location comes back, the point still stays in the
                // output and counts towards the cap.
                if (URZ_Location* Location = Subsystem->RegisterLocation(LocationType, Point))
                {
                    ManagedComponent.Locations.Add(Location);
                }
            }
            // A MaxAmount of 0 never meets this test, so the loop runs through all candidates;
            // with 2, it returns right after the second accepted point.
            if (Type.MaxAmount > 0 && TypePlacedPoints.Num() >= Type.MaxAmount)
            {
                return;
            }
        }
    }
    UE_LOG(LogRZLocations, Warning, TEXT("Could not place all locations for %s"), *LocationType->GetName());
}

IMPLEMENT_CLASS(URZ_LocationsPlacer)
    .Property("ManuallyAddLocations", &ThisClass::ManuallyAddLocations, CPF_Edit)
    .Property("ForcePlaceLocations", &ThisClass::ForcePlaceLocations, CPF_Edit)
    .Property("LocationsToPlace", &ThisClass::LocationsToPlace, CPF_Edit);
