/*
 * Keeps a world's registry of placed locations and streams them around the generation sources.
 * RegisterLocation and UnregisterLocation keep the lists by asset, the spatial index and the
 * record of index cells in step. On each tick ProcessGenSources queries the index around the
 * sources, activates what has come into range and deactivates what no source reaches, with
 * ActiveLocations as its memory between ticks. Locations report through two loading lists, which
 * tell listeners when content has arrived and let world generation wait for its levels. The other
 * methods search, pin or checksum the placements.
 */
#include "RZ_LocationsWorldSubsystem.h"

#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "Misc/Crc.h"
#include "PCGPoint.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZLocationsLog.h"
#include "RZ_Location.h"
#include "RZ_LocationGenSource.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationSettings.h"
#include "RZ_LocationsConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelAssets.h"
#include "Internationalization/TextCase.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Orders the texts ascending by their folded bytes, which for ASCII and valid UTF-8 is the order of
// FString's case-insensitive comparison (folding keeps each character's byte length, and UTF-8 bytes
// order as their code points); equal folded texts by their own bytes. A most-significant-byte-first
// radix sort: linear in the bytes sorted, where a comparison sort also pays the log of the count.
void SortByFoldedBytes(const std::vector<std::string>& Folded, const std::vector<std::string_view>& Texts, std::vector<int32>& Order)
{
    // A half-open slice of Order still to be sorted. Its texts agree in their first Depth folded
    // bytes and each has at least that many, so substr(Depth) stays in range.
    struct FRange
    {
        size_t Begin;
        size_t End;
        size_t Depth;
    };
    std::vector<int32> Spare(Order.size());
    // A stack of slices instead of recursion, so long shared prefixes such as asset paths cost no
    // call depth. The slices never overlap, so the order they are taken in does not matter.
    std::vector<FRange> Ranges{{0, Order.size(), 0}};
    auto Less = [&](int32 A, int32 B, size_t Depth)
    {
        const std::string_view FA = std::string_view(Folded[A]).substr(Depth);
        const std::string_view FB = std::string_view(Folded[B]).substr(Depth);
        // Own bytes decide only between texts that fold alike, so "A|1" comes before "a|1" and
        // different texts never compare as equal.
        return FA != FB ? FA < FB : Texts[A] < Texts[B];
    };
    while (!Ranges.empty())
    {
        const FRange Range = Ranges.back();
        Ranges.pop_back();
        const size_t Count = Range.End - Range.Begin;
        if (Count < 2) continue;
        // Few texts: a comparison sort of what is left of them.
        if (Count <= 24)
        {
            std::sort(Order.begin() + Range.Begin, Order.begin() + Range.End, [&](int32 A, int32 B) { return Less(A, B, Range.Depth); });
            continue;
        }
        // Bucket 0 holds the texts that end here (they come first), bucket 1 + b those with byte b next.
        std::array<size_t, 258> Starts{};
        // The cast to unsigned char matters because plain char may be signed, and a byte above 127
        // would then give a wrong bucket. The letter a, byte 97, goes to bucket 98.
        auto Bucket = [&](int32 Index)
        {
            const std::string& Text = Folded[Index];
            return Range.Depth < Text.size() ? 1 + static_cast<size_t>(static_cast<unsigned char>(Text[Range.Depth])) : 0;
        };
        // Counts are kept one slot up, so the running sum leaves the start of bucket b in
        // Starts[b] and its end in Starts[b + 1]. Three texts in bucket 0 and two in bucket 98
        // give Starts[0] = 0, Starts[1] to Starts[98] = 3 and Starts[99] = 5.
        for (size_t At = Range.Begin; At < Range.End; ++At) ++Starts[Bucket(Order[At]) + 1];
        for (size_t B = 1; B < Starts.size(); ++B) Starts[B] += Starts[B - 1];
        // Next moves on as texts are placed; Starts has to keep the bucket limits for the steps
        // below.
        std::array<size_t, 258> Next = Starts;
        for (size_t At = Range.Begin; At < Range.End; ++At) Spare[Range.Begin + Next[Bucket(Order[At])]++] = Order[At];
        std::copy(Spare.begin() + Range.Begin, Spare.begin() + Range.End, Order.begin() + Range.Begin);
        // The texts that end here are equal when folded: by their own bytes.
        std::sort(Order.begin() + Range.Begin, Order.begin() + Range.Begin + Starts[1],
                  [&](int32 A, int32 B) { return Texts[A] < Texts[B]; });
        // Buckets with two or more texts go round again one byte deeper. Bucket 0 is finished, as
        // its texts have no further byte.
        for (size_t B = 1; B < 257; ++B)
        {
            if (Starts[B + 1] - Starts[B] > 1) Ranges.push_back({Range.Begin + Starts[B], Range.Begin + Starts[B + 1], Range.Depth + 1});
        }
    }
}

// Same rule as in the location names: 0.5 gives 1 and -0.5 gives 0.
int64 RoundHalfUp(double Value)
{
    return static_cast<int64>(std::floor(Value + 0.5));
}

// Drops the fraction: 3.9 gives 3 and -3.9 gives -3. NaN, the one value unequal to itself, gives
// 0. The limit lies under the int64 maximum of about 9.22e18, because casting a double beyond that
// range is undefined.
int64 TruncateTowardZero(double Value)
{
    // Positions beyond any world are clamped rather than overflowing.
    constexpr double Limit = 9.0e18;
    if (!(Value == Value))
    {
        return 0;
    }
    return static_cast<int64>(FMath::Clamp(Value, -Limit, Limit));
}
}

URZ_LocationsWorldSubsystem::URZ_LocationsWorldSubsystem() : LocationIndex(IndexBaseCellSize)
{
}

URZ_LocationsWorldSubsystem* URZ_LocationsWorldSubsystem::Get(const UObject* WorldContextObject)
{
    if (!IsValid(WorldContextObject))
    {
        return nullptr;
    }
    return UWorld::GetSubsystem<URZ_LocationsWorldSubsystem>(WorldContextObject->GetWorld());
}

void URZ_LocationsWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // The class default object carries the configured values, so there is no settings object to
    // create or own.
    Settings = GetDefault<URZ_LocationSettings>();
}

TStatId URZ_LocationsWorldSubsystem::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(URZ_LocationsWorldSubsystem, STATGROUP_Tickables);
}

// A location without valid bounds is filed as a single point at its position. It can thus still be
// found by streaming and by radius, although it covers no area.
FBox URZ_LocationsWorldSubsystem::GetIndexBounds(const URZ_Location* Location)
{
    if (!Location)
    {
        return FBox();
    }
    const FBox Bounds = Location->GetLocationBounds();
    if (Bounds.IsValid)
    {
        return Bounds;
    }
    const FVector Position = Location->GetWorldPosition();
    return FBox(Position, Position);
}

// Coordinates are truncated and Z is included: Camp at (10.9, -3.2, 0.4) gives Camp_10_-3_0. If
// this subsystem already holds an object of that name, the next ones become Camp_10_-3_0_2, then
// Camp_10_-3_0_3. The asset must not be null. A unique name matters because NewObject with a name
// already taken under the same outer would reuse that object.
FName URZ_LocationsWorldSubsystem::MakeLocationName(const URZ_LocationPrimaryDataAsset* LocationAsset, const FVector& Position)
{
    const FString Base = FString::Printf(TEXT("%s_%lld_%lld_%lld"), *LocationAsset->GetName(), static_cast<long long>(TruncateTowardZero(Position.X)),
                                         static_cast<long long>(TruncateTowardZero(Position.Y)),
                                         static_cast<long long>(TruncateTowardZero(Position.Z)));
    FName Name(*Base);
    // Two placements of a type a fraction of a unit apart share the base name: later ones count on.
    for (int32 Suffix = 2; StaticFindObjectFast(UObject::StaticClass(), this, Name); ++Suffix)
    {
        Name = FName(*FString::Printf(TEXT("%s_%d"), *Base, Suffix));
    }
    return Name;
}

// Creates the location with the subsystem as its outer, which is how the location later finds its
// way back here. Returns null, with a warning, for an invalid asset. Two points at the same place
// give two locations; nothing is merged.
URZ_Location* URZ_LocationsWorldSubsystem::RegisterLocation(URZ_LocationPrimaryDataAsset* LocationAsset, const FPCGPoint& Point)
{
    if (!IsValid(LocationAsset))
    {
        UE_LOG(LogRZLocations, Warning, TEXT("URZ_LocationsWorldSubsystem::RegisterLocation: No location type given; nothing is registered."));
        return nullptr;
    }
    URZ_Location* Location = NewObject<URZ_Location>(this, MakeLocationName(LocationAsset, Point.Transform.GetLocation()));
    Location->Initialize(LocationAsset, Point.Transform);

    RegisteredLocations.FindOrAdd(LocationAsset).Locations.Add(Location);
    const FBox IndexBounds = GetIndexBounds(Location);
    // The cell is worked out from the same box that Add receives and is remembered, so
    // UnregisterLocation can remove the entry from there without computing bounds that may have
    // changed since.
    const FLocationIndex::FCellLocation Cell = LocationIndex.CalcCellLocation(IndexBounds);
    LocationIndex.Add(TWeakObjectPtr<URZ_Location>(Location), IndexBounds);
    IndexedCells.Add(Location, Cell);
    // The largest distance of any registered type sets the size of the source query. Unregistering
    // does not lower it, which can only make that query wider than needed.
    MaxStreamingDistance = FMath::Max(MaxStreamingDistance, static_cast<float>(LocationAsset->StreamingDistance));
    // Sent once all records hold the location, so a handler can already find it through the
    // queries. It also precedes activation, so a handler that binds to the location's events here
    // hears an always-loaded one start.
    OnLocationRegistered.Broadcast(Location);
    // An always-loaded location is activated here once and not put in ActiveLocations, because
    // ProcessGenSources passes over such types.
    if (LocationAsset->AlwaysLoaded)
    {
        Location->Activate();
    }
    return Location;
}

// False means the registry did not hold the location and nothing was done, in which case
// URZ_ManagedLocationComponent releases it itself. Otherwise the location leaves the lists, the
// index and ActiveLocations before Release, so code called from Release no longer finds it
// registered.
bool URZ_LocationsWorldSubsystem::UnregisterLocation(URZ_Location* Location)
{
    if (!Location)
    {
        return false;
    }
    FRZ_LocationTypeData* TypeData = RegisteredLocations.Find(Location->GetLocationAsset());
    if (!TypeData || TypeData->Locations.Remove(Location) == 0)
    {
        return false;
    }
    FLocationIndex::FCellLocation Cell;
    if (IndexedCells.RemoveAndCopyValue(Location, Cell))
    {
        LocationIndex.Remove(TWeakObjectPtr<URZ_Location>(Location), Cell);
    }
    ActiveLocations.Remove(TWeakObjectPtr<URZ_Location>(Location));
    Location->Release();
    return true;
}

// An unbound handler is ignored. Only later registrations are reported; a caller that also needs
// the earlier ones has to ask GetAllLocations.
void URZ_LocationsWorldSubsystem::AddLocationsCallback(const FRZ_OnLocationRegistered::FDelegate& Handler)
{
    if (Handler.IsBound())
    {
        OnLocationRegistered.Add(Handler);
    }
}

// The empty test follows even when the location was not in the list, so OnAllLocationsLoaded can
// be sent more than once and listeners must cope with that. A null or invalid location returns
// before it.
void URZ_LocationsWorldSubsystem::RemoveLoadingLocation(URZ_Location* Location)
{
    if (!IsValid(Location))
    {
        return;
    }
    LoadingLocations.Remove(Location);
    if (LoadingLocations.IsEmpty())
    {
        OnAllLocationsLoaded.Broadcast();
    }
}

// Appends without clearing the array, as the other list queries do, so a caller can gather several
// results in one array or must empty it first.
void URZ_LocationsWorldSubsystem::GetAllLocations(TArray<URZ_Location*>& OutLocations) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetAllLocations\"");
    for (const auto& Entry : RegisteredLocations)
    {
        for (URZ_Location* Location : Entry.Value.Locations)
        {
            if (IsValid(Location))
            {
                OutLocations.Add(Location);
            }
        }
    }
}

// The entries are weak, so locations that have since been destroyed are skipped. Always-loaded
// ones appear only if something put them in the list, which registration does not do.
void URZ_LocationsWorldSubsystem::GetActiveLocations(TArray<URZ_Location*>& OutLocations) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetActiveLocations\"");
    OutLocations.Reserve(OutLocations.Num() + ActiveLocations.Num());
    for (const TWeakObjectPtr<URZ_Location>& Entry : ActiveLocations)
    {
        if (URZ_Location* Location = Entry.Get())
        {
            OutLocations.Add(Location);
        }
    }
}

// A single map lookup instead of a walk over all types; an unregistered asset leaves the array as
// it was. The const_cast only fits the map's key type, and the asset is not changed.
void URZ_LocationsWorldSubsystem::GetLocationsFromAsset(const URZ_LocationPrimaryDataAsset* LocationPrimaryDataAsset,
                                                        TArray<URZ_Location*>& OutLocations) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetLocationsFromAsset\"");
    const FRZ_LocationTypeData* TypeData = RegisteredLocations.Find(const_cast<URZ_LocationPrimaryDataAsset*>(LocationPrimaryDataAsset));
    if (!TypeData)
    {
        return;
    }
    for (URZ_Location* Location : TypeData->Locations)
    {
        if (IsValid(Location))
        {
            OutLocations.Add(Location);
        }
    }
}

// First means first in the registry's order, not nearest. Null when the asset has no valid
// location.
URZ_Location* URZ_LocationsWorldSubsystem::GetFirstLocationFromAsset(const URZ_LocationPrimaryDataAsset* LocationPrimaryDataAsset) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetFirstLocationFromAsset\"");
    for (const auto& Entry : RegisteredLocations)
    {
        for (URZ_Location* Location : Entry.Value.Locations)
        {
            if (IsValid(Location) && Location->GetLocationAsset() == LocationPrimaryDataAsset)
            {
                return Location;
            }
        }
    }
    return nullptr;
}

// Despite the plain "first", this returns the nearest location of the type, by straight-line
// distance including height. Squared distances order the same way as distances and save the root.
// On a tie the one met earlier stays, because the comparison is strict.
URZ_Location* URZ_LocationsWorldSubsystem::GetFirstLocationOfTypeFromPosition(const FPrimaryAssetId& AssetId, const FVector& Position) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetFirstLocationOfTypeFromPosition\"");
    URZ_Location* Nearest = nullptr;
    float NearestDistanceSquared = FLT_MAX;
    for (const auto& Entry : RegisteredLocations)
    {
        const URZ_LocationPrimaryDataAsset* Type = Entry.Key;
        if (!IsValid(Type) || Type->GetPrimaryAssetId() != AssetId)
        {
            continue;
        }
        for (URZ_Location* Location : Entry.Value.Locations)
        {
            if (!IsValid(Location))
            {
                continue;
            }
            const float DistanceSquared = static_cast<float>(FVector::DistSquared(Location->GetWorldPosition(), Position));
            if (DistanceSquared < NearestDistanceSquared)
            {
                NearestDistanceSquared = DistanceSquared;
                Nearest = Location;
            }
        }
    }
    return Nearest;
}

// Compares the asset's Name property, ignoring case, not the object name or GetLocationName.
// Several assets may share a Name, and the locations of all of them are added.
void URZ_LocationsWorldSubsystem::GetLocationsByName(const FString& LocationName, TArray<URZ_Location*>& OutLocations) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetLocationsByName\"");
    for (const auto& Entry : RegisteredLocations)
    {
        const URZ_LocationPrimaryDataAsset* Type = Entry.Key;
        if (!IsValid(Type) || !Type->Name.Equals(LocationName, ESearchCase::IgnoreCase))
        {
            continue;
        }
        for (URZ_Location* Location : Entry.Value.Locations)
        {
            if (IsValid(Location))
            {
                OutLocations.Add(Location);
            }
        }
    }
}

// Goes by the biomes listed on the asset, not by where the location stands.
void URZ_LocationsWorldSubsystem::GetLocationsInBiome(const UVoxelFloatMetadata* BiomeAsset, TArray<URZ_Location*>& OutLocations) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetLocationsInBiomes\"");
    for (const auto& Entry : RegisteredLocations)
    {
        const URZ_LocationPrimaryDataAsset* Type = Entry.Key;
        if (!IsValid(Type) || !Type->Biomes.Contains(const_cast<UVoxelFloatMetadata*>(BiomeAsset)))
        {
            continue;
        }
        for (URZ_Location* Location : Entry.Value.Locations)
        {
            if (IsValid(Location))
            {
                OutLocations.Add(Location);
            }
        }
    }
}

void URZ_LocationsWorldSubsystem::GetLocationsWithTags(const FGameplayTagContainer& Tags, TArray<URZ_Location*>& OutLocations) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetLocationsWithTags\"");
    for (const auto& Entry : RegisteredLocations)
    {
        const URZ_LocationPrimaryDataAsset* Type = Entry.Key;
        // A type tagged with a parent of a queried tag matches: the query's tags carry their parents.
        const bool bMatches = Tags.IsEmpty() || (IsValid(Type) && Tags.HasAny(Type->Tags));
        if (!bMatches)
        {
            continue;
        }
        for (URZ_Location* Location : Entry.Value.Locations)
        {
            if (IsValid(Location))
            {
                OutLocations.Add(Location);
            }
        }
    }
}

// The area is a square around the point, and height is ignored in the final test. With a radius of
// 100, a point location 90 away on both X and Y is found although it lies about 127 away. A
// location with bounds is found as soon as they touch the square, even if its centre is outside.
void URZ_LocationsWorldSubsystem::GetLocationsWithinRadius(const FVector& Location, float Radius, TArray<URZ_Location*>& OutLocations) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::GetLocationsWithinRadius\"");
    const FBox Query = FBox::BuildAABB(Location, FVector(Radius));
    TArray<TWeakObjectPtr<URZ_Location>> Candidates;
    LocationIndex.Query(Query, Candidates);
    for (const TWeakObjectPtr<URZ_Location>& Candidate : Candidates)
    {
        URZ_Location* Found = Candidate.Get();
        if (IsValid(Found) && Query.IntersectXY(GetIndexBounds(Found)))
        {
            OutLocations.Add(Found);
        }
    }
}

// Measures to the locations' positions, not their bounds, and includes height. The limit is
// exclusive: with a radius of 100, a location exactly 100 away gives 10000 < 10000 and does not
// count, and a radius of 0 never matches.
bool URZ_LocationsWorldSubsystem::IsCloseToLocationType(const URZ_LocationPrimaryDataAsset* AssetId, const FVector& Position, float Radius) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::IsIntersectingWithLocationType\"");
    const FRZ_LocationTypeData* TypeData = RegisteredLocations.Find(const_cast<URZ_LocationPrimaryDataAsset*>(AssetId));
    if (!TypeData)
    {
        return false;
    }
    const float RadiusSquared = Radius * Radius;
    for (const URZ_Location* Location : TypeData->Locations)
    {
        if (IsValid(Location) && static_cast<float>(FVector::DistSquared(Location->GetWorldPosition(), Position)) < RadiusSquared)
        {
            return true;
        }
    }
    return false;
}

bool URZ_LocationsWorldSubsystem::IsIntersectingWithAnyLocation(const FBox& Box) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::IsIntersectingWithAnyLocation\"");
    // A box of nothing covers nothing; without this, every boundless type would meet every other at
    // the origin.
    if (!Box.IsValid)
    {
        return false;
    }
    // Every location with bounds is filed in the index by them, so the index's candidates hold every
    // location that can overlap the box.
    TArray<TWeakObjectPtr<URZ_Location>> Candidates;
    LocationIndex.Query(Box, Candidates);
    for (const TWeakObjectPtr<URZ_Location>& Candidate : Candidates)
    {
        const URZ_Location* Location = Candidate.Get();
        if (!IsValid(Location))
        {
            continue;
        }
        const FBox Bounds = Location->GetLocationBounds();
        // The index only narrows the search, so each candidate's bounds are tested against the box
        // itself. A location without valid bounds was filed as a point and never counts as an
        // overlap here.
        if (Bounds.IsValid && Bounds.Intersect(Box))
        {
            return true;
        }
    }
    return false;
}

// With streaming off neither half of ProcessGenSources runs, so nothing is unloaded either. The
// debug boxes are refreshed regardless.
void URZ_LocationsWorldSubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    if (RZ_LocationsCVars::EnableStreaming.GetValueOnGameThread())
    {
        ProcessGenSources();
    }
    DebugDrawLocationBounds();
}

// Works in two passes: the first gathers in InRange every location some source reaches and
// activates the new ones, the second lets go of active locations missing from that set. Collecting
// over all sources first is what keeps a location that one source has left but another still
// reaches. With no valid source the set stays empty, and the second pass deactivates all active
// locations that are neither pinned nor always loaded.
void URZ_LocationsWorldSubsystem::ProcessGenSources()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::ProcessGenSources\"");
    if (!GetWorld())
    {
        return;
    }
    // Membership sets over the two lists, so that many sources over many locations stay linear.
    TSet<const URZ_Location*> InRange;
    TSet<const URZ_Location*> Active;
    Active.Reserve(ActiveLocations.Num());
    for (const TWeakObjectPtr<URZ_Location>& Entry : ActiveLocations)
    {
        if (const URZ_Location* Location = Entry.Get())
        {
            Active.Add(Location);
        }
    }
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::ProcessGenSources::Query\"");
        // A source's handler may end its play while locations activate: walk a copy.
        const TArray<TObjectPtr<URZ_LocationGenSource>> Sources = GenSources;
        TArray<TWeakObjectPtr<URZ_Location>> Found;
        for (const URZ_LocationGenSource* Source : Sources)
        {
            if (!IsValid(Source))
            {
                continue;
            }
            // Sized by the largest distance of any type, so no type's candidates are missed; each
            // is then held to its own distance. With a maximum of 5000, a location 3000 away whose
            // type allows 2000 is a candidate but is dropped.
            const FBox Query = FBox::BuildAABB(Source->GetSourceLocation(), FVector(MaxStreamingDistance));
            const FVector Centre = Query.GetCenter();
            Found.Reset();
            LocationIndex.Query(Query, Found);
            for (const TWeakObjectPtr<URZ_Location>& Entry : Found)
            {
                URZ_Location* Location = Entry.Get();
                if (!IsValid(Location))
                {
                    continue;
                }
                const URZ_LocationPrimaryDataAsset* Type = Location->GetLocationAsset();
                if (!IsValid(Type) || Type->AlwaysLoaded)
                {
                    continue;
                }
                const FVector Position = Location->GetWorldPosition();
                // The difference is taken in double and only then narrowed, which keeps its
                // precision far from the origin, where the coordinates themselves would lose
                // digits as floats.
                const float DeltaX = static_cast<float>(Position.X - Centre.X);
                const float DeltaY = static_cast<float>(Position.Y - Centre.Y);
                // Distance is flat, to the location's position rather than its bounds, so a source
                // high above still loads it. A location exactly at the distance is in range.
                if (std::sqrt(DeltaX * DeltaX + DeltaY * DeltaY) > static_cast<float>(Type->StreamingDistance))
                {
                    continue;
                }
                // Added to the set as well as the list, so a second source reaching the same
                // location in this pass does not activate it again.
                if (!Active.Contains(Location))
                {
                    Location->Activate();
                    ActiveLocations.Add(TWeakObjectPtr<URZ_Location>(Location));
                    Active.Add(Location);
                }
                // Reached for newly activated and long active locations alike; without it the
                // second pass would drop those that are still wanted.
                InRange.Add(Location);
            }
        }
    }
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("\"URZ_LocationsWorldSubsystem::ProcessGenSources::DeactivateLocations\"");
        // Backwards, so removing an entry does not shift those still to be visited.
        for (int32 Index = ActiveLocations.Num() - 1; Index >= 0; --Index)
        {
            // A deactivation handler may have changed the list.
            if (Index >= ActiveLocations.Num())
            {
                continue;
            }
            URZ_Location* Location = ActiveLocations[Index].Get();
            // A destroyed location reads as null, fails this test and falls through to the removal
            // below.
            if (Location && InRange.Contains(Location))
            {
                continue;
            }
            if (IsValid(Location))
            {
                // A pinned location stays loaded and keeps its place in the list, so a later pass
                // can let it go once it is unpinned.
                if (Location->IsPinned())
                {
                    continue;
                }
                if (!Location->IsAlwaysLoaded())
                {
                    Location->Deactivate();
                }
            }
            // Deactivate runs handlers that may have moved or removed entries, so the slot is
            // checked again. If it now holds another location, the right entry is looked up by
            // value instead of removing a stranger.
            if (Index < ActiveLocations.Num() && ActiveLocations[Index].Get() == Location)
            {
                ActiveLocations.RemoveAt(Index);
            }
            else
            {
                ActiveLocations.RemoveSingle(TWeakObjectPtr<URZ_Location>(Location));
            }
        }
    }
}

// The list is rebuilt on each tick, so turning the variable off empties it on the next one. Boxes
// are added as they come, including invalid ones of types without bounds.
void URZ_LocationsWorldSubsystem::DebugDrawLocationBounds()
{
    DebugLocationBoxes.Reset();
    if (!RZ_LocationsCVars::DebugLocationBounds.GetValueOnGameThread())
    {
        return;
    }
    // The engine has no debug drawing here: the boxes are kept for whoever draws them.
    for (const auto& Entry : RegisteredLocations)
    {
        for (const URZ_Location* Location : Entry.Value.Locations)
        {
            if (IsValid(Location))
            {
                DebugLocationBoxes.Add(Location->GetLocationBounds());
            }
        }
    }
}

// Tells world generation how many levels it still has to wait for. It polls and tidies the list as
// it counts, so it is not const, and the wait can end even if a shown event never takes an entry
// off. Visited backwards because entries are removed on the way.
int32 URZ_LocationsWorldSubsystem::GetPendingGenerationLoadCount()
{
    for (int32 Index = LoadingGenerationLocations.Num() - 1; Index >= 0; --Index)
    {
        URZ_Location* Location = LoadingGenerationLocations[Index];
        const ULevelStreamingDynamic* Instance = IsValid(Location) ? Location->GetGenerationStreamingLevel() : nullptr;
        // The location is gone or has no usable instance, so nothing would ever arrive for it.
        if (!IsValid(Instance))
        {
            LoadingGenerationLocations.RemoveAt(Index);
            continue;
        }
        // A failed level will never be shown; left in the list, it would hold up generation for
        // good.
        if (Instance->GetLevelStreamingState() == ELevelStreamingState::FailedToLoad)
        {
            UE_LOG(LogRZLocations, Error, TEXT("Generation level %s of location %s failed to load; world generation continues without it"),
                   *Instance->GetWorldAssetPackageName(), *Location->GetLocationName());
            LoadingGenerationLocations.RemoveAt(Index);
            continue;
        }
        // Visible is the goal, not merely loaded: a level that is loaded but still hidden goes on
        // counting.
        if (Instance->IsLevelVisible())
        {
            LoadingGenerationLocations.RemoveAt(Index);
        }
    }
    return LoadingGenerationLocations.Num();
}

// Loads every location that streams a single Level and holds it regardless of distance. Types with
// split levels, with no Level set or always loaded are left out. The result counts the locations
// handled in this call, so a repeat counts those already pinned again.
int32 URZ_LocationsWorldSubsystem::PinLegacyLocations()
{
    int32 Pinned = 0;
    for (const auto& Entry : RegisteredLocations)
    {
        const URZ_LocationPrimaryDataAsset* Type = Entry.Key;
        if (!IsValid(Type) || Type->UsesSplitLevels() || Type->Level.ToSoftObjectPath().GetLongPackageFName().IsNone())
        {
            continue;
        }
        // Activation handlers may register locations: walk a copy of the type's list.
        const TArray<TObjectPtr<URZ_Location>> Locations = Entry.Value.Locations;
        for (URZ_Location* Location : Locations)
        {
            if (!IsValid(Location) || Location->IsAlwaysLoaded())
            {
                continue;
            }
            // The pin is set before activation, so handlers already see it. The entry in
            // ActiveLocations, added once however often this runs, stops ProcessGenSources from
            // activating the location again, while the pin keeps its second pass from letting go.
            Location->bPinned = true;
            Location->Activate();
            ActiveLocations.AddUnique(TWeakObjectPtr<URZ_Location>(Location));
            ++Pinned;
        }
    }
    return Pinned;
}

// Does not touch ActiveLocations or unload anything itself. A location that no longer reports
// IsPinned is deactivated by the next ProcessGenSources pass that finds it out of range, so with
// streaming off it stays.
void URZ_LocationsWorldSubsystem::UnpinAllLocations()
{
    for (const auto& Entry : RegisteredLocations)
    {
        for (URZ_Location* Location : Entry.Value.Locations)
        {
            if (IsValid(Location))
            {
                Location->Unpin();
            }
        }
    }
}

// Gives one number for the whole set of placements, for telling whether two runs placed the same
// things. Each location becomes a text of type path, rounded position and rounded yaw, and sorting
// makes the result independent of registration and map order. With no locations both the count and
// the checksum are 0.
uint32 URZ_LocationsWorldSubsystem::ComputePlacementCrc(int32& OutRecordCount) const
{
    TArray<FString> Records;
    for (const auto& Entry : RegisteredLocations)
    {
        const URZ_LocationPrimaryDataAsset* Type = Entry.Key;
        if (!IsValid(Type))
        {
            continue;
        }
        const FString TypePath = Type->GetPathName();
        for (const URZ_Location* Location : Entry.Value.Locations)
        {
            if (!IsValid(Location))
            {
                continue;
            }
            const FVector Position = Location->GetWorldPosition();
            const double Yaw = Location->GetTransform().Rotator().Yaw;
            // Camp at (1200.5, -300.5, 50.2) with a yaw of 89.6 gives its path followed by
            // |1201|-300|50|90. Differences lost in rounding, as well as pitch, roll and scale, do
            // not change the checksum.
            Records.Add(FString::Printf(TEXT("%s|%lld|%lld|%lld|%d"), *TypePath, static_cast<long long>(RoundHalfUp(Position.X)),
                                        static_cast<long long>(RoundHalfUp(Position.Y)), static_cast<long long>(RoundHalfUp(Position.Z)),
                                        static_cast<int32>(RoundHalfUp(Yaw))));
        }
    }
    // Sorted ascending, case-insensitively: by their folded bytes in time linear in the records,
    // unless a record is not plain ASCII (then by the comparison itself).
    bool bAscii = true;
    // One record with a non-ASCII character sends all of them to the comparison sort, so a single
    // order applies to the whole set.
    for (const FString& Record : Records) bAscii = bAscii && !TW::TextCase::HasNonAscii(Record.View());
    uint32 Crc = 0;
    if (bAscii)
    {
        std::vector<std::string> Folded;
        std::vector<std::string_view> Texts;
        Folded.reserve(static_cast<size_t>(Records.Num()));
        Texts.reserve(static_cast<size_t>(Records.Num()));
        for (const FString& Record : Records)
        {
            Folded.push_back(TW::TextCase::Folded(Record.View()));
            // A view into the record, not a copy, so Records must not change until the sort is
            // done.
            Texts.push_back(Record.View());
        }
        std::vector<int32> Order(static_cast<size_t>(Records.Num()));
        // Only indices are sorted; the records stay in place and are read through Order.
        for (size_t Index = 0; Index < Order.size(); ++Index) Order[Index] = static_cast<int32>(Index);
        SortByFoldedBytes(Folded, Texts, Order);
        // Each record's checksum seeds the next, so the order of the records counts, not just
        // their content.
        for (const int32 Index : Order) Crc = FCrc::StrCrc32(*Records[Index], Crc);
    }
    else
    {
        // Must order as SortByFoldedBytes does: ignoring case first, then by the records' own
        // bytes. Without the second step, records differing only in case could fall either way and
        // change the checksum.
        Records.Sort(
            [](const FString& A, const FString& B)
            {
                const int32 Order = A.Compare(B, ESearchCase::IgnoreCase);
                return Order != 0 ? Order < 0 : A.View() < B.View();
            });
        for (const FString& Record : Records) Crc = FCrc::StrCrc32(*Record, Crc);
    }
    OutRecordCount = Records.Num();
    return Crc;
}

IMPLEMENT_STRUCT(FRZ_LocationTypeData).Property("Locations", &FRZ_LocationTypeData::Locations, CPF_None);

// The radius is read from the Game configuration, and edits are saved to the project's default
// file rather than a user's own.
IMPLEMENT_CLASS(URZ_LocationSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("EditorStreamingRadius", &ThisClass::EditorStreamingRadius, CPF_Config | CPF_Edit);

// The object lists are registered as properties so that the garbage collector sees their
// references, and as transient so that they are never saved. GetPendingGenerationLoadCount lacks
// the const flag the queries carry, because it removes finished entries.
IMPLEMENT_CLASS(URZ_LocationsWorldSubsystem)
    .Property("GenSources", &ThisClass::GenSources, CPF_Transient)
    .Property("RegisteredLocations", &ThisClass::RegisteredLocations, CPF_Transient)
    .Property("Settings", &ThisClass::Settings, CPF_Transient)
    .Property("LoadingLocations", &ThisClass::LoadingLocations, CPF_Transient)
    .Property("LoadingGenerationLocations", &ThisClass::LoadingGenerationLocations, CPF_Transient)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable, {"WorldContextObject"})
    // The queries append to the caller's array: it goes in and comes back out.
    .Function("GetAllLocations", &ThisClass::GetAllLocations, FUNC_BlueprintCallable | FUNC_Const, {"OutLocations"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutLocations"))
    .Function("GetActiveLocations", &ThisClass::GetActiveLocations, FUNC_BlueprintCallable | FUNC_Const, {"OutLocations"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutLocations"))
    .Function("GetLocationsFromAsset", &ThisClass::GetLocationsFromAsset, FUNC_BlueprintCallable | FUNC_Const,
              {"LocationPrimaryDataAsset", "OutLocations"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutLocations"))
    .Function("GetFirstLocationFromAsset", &ThisClass::GetFirstLocationFromAsset, FUNC_BlueprintCallable | FUNC_Const,
              {"LocationPrimaryDataAsset"})
    .Function("GetFirstLocationOfTypeFromPosition", &ThisClass::GetFirstLocationOfTypeFromPosition, FUNC_BlueprintCallable | FUNC_Const,
              {"AssetId", "Position"})
    .Function("GetLocationsByName", &ThisClass::GetLocationsByName, FUNC_BlueprintCallable | FUNC_Const, {"LocationName", "OutLocations"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutLocations"))
    .Function("GetLocationsInBiome", &ThisClass::GetLocationsInBiome, FUNC_BlueprintCallable | FUNC_Const, {"BiomeAsset", "OutLocations"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutLocations"))
    .Function("GetLocationsWithTags", &ThisClass::GetLocationsWithTags, FUNC_BlueprintCallable | FUNC_Const, {"Tags", "OutLocations"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutLocations"))
    .Function("GetLocationsWithinRadius", &ThisClass::GetLocationsWithinRadius, FUNC_BlueprintCallable | FUNC_Const,
              {"Location", "Radius", "OutLocations"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutLocations"))
    .Function("IsCloseToLocationType", &ThisClass::IsCloseToLocationType, FUNC_BlueprintCallable | FUNC_Const,
              {"AssetId", "Position", "Radius"})
    .Function("IsIntersectingWithAnyLocation", &ThisClass::IsIntersectingWithAnyLocation, FUNC_BlueprintCallable | FUNC_Const, {"Box"})
    .Function("GetPendingGenerationLoadCount", &ThisClass::GetPendingGenerationLoadCount, FUNC_BlueprintCallable)
    .Function("PinLegacyLocations", &ThisClass::PinLegacyLocations, FUNC_BlueprintCallable)
    .Function("UnpinAllLocations", &ThisClass::UnpinAllLocations, FUNC_BlueprintCallable);
