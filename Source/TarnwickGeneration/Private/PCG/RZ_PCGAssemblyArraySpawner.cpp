/*
 * Places copies of point arrangements, stored in PCG data assets, at a set of origin points.
 * Preparation loads the assets named by the weighted rows. Execution turns the weights into
 * instance counts, resolves the rows into groups, and gives each group fixed ranges in the origin
 * pool and the output arrays before it stamps any point. The first point of an arrangement goes to
 * the base mesh output, the others go to the resulting points, and the asset's second data set
 * supplies the wildcards.
 */
#include "PCG/RZ_PCGAssemblyArraySpawner.h"

#include "Math/RandomStream.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGHelperFunctions.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCG/RZ_PCGSpawnResources.h"
#include "PCGData.h"
#include "PCGDataAsset.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
const FName AssemblyOriginPointsPin(TEXT("OriginPoints"));
const FName AssemblyDataPin(TEXT("AssemblyData"));
const FName AssemblyBaseMeshPointsPin(TEXT("BaseMeshPoints"));
const FName AssemblyResultingPointsPin(TEXT("ResultingAssemblyPoints"));
const FName AssemblyWildcardPointsPin(TEXT("WildcardPoints"));
const FName AssemblyPathAttribute(TEXT("PCGDataAsset"));
const FName AssemblyWeightAttribute(TEXT("Weight"));

// One weighted entry of "AssemblyData".
struct FAssemblyEntry
{
    FString Path;
    float Weight = 0.0f;
};

// Instances of one assembly, with the ranges of the output arrays they fill.
struct FAssemblyGroup
{
    const UPCGPointData* Points = nullptr;
    const UPCGPointData* Wildcards = nullptr;
    TSet<FString> Tags;
    int64 Count = 0;
    // The start indices are filled in by ExecuteInternal once all groups are known. A group
    // without points keeps zeros and takes up no space.
    int64 FirstOrigin = 0;
    int64 FirstBase = 0;
    int64 FirstRest = 0;
    int64 FirstWildcard = 0;
};

// A row with a missing path or weight is kept, with an empty path or a weight of 0, so that row
// numbers line up with the counts worked out from the weights. Data without metadata adds no rows.
TArray<FAssemblyEntry> ReadAssemblyEntries(const FPCGContext& Context)
{
    TArray<FAssemblyEntry> Entries;
    for (const FPCGTaggedData& Item : Context.InputData.GetInputsByPin(AssemblyDataPin))
    {
        const UPCGMetadata* Metadata = Item.Data ? Item.Data->ConstMetadata() : nullptr;
        if (!Metadata) continue;
        for (int64 Entry = 0; Entry < Metadata->GetNumEntries(); ++Entry)
        {
            const TOptional<FString> Path = RZPCGAttributes::ReadString(*Metadata, AssemblyPathAttribute, Entry);
            const TOptional<double> Weight = RZPCGAttributes::ReadNumber(*Metadata, AssemblyWeightAttribute, Entry);
            Entries.Add(FAssemblyEntry{Path ? *Path : FString(), Weight ? static_cast<float>(*Weight) : 0.0f});
        }
    }
    return Entries;
}

// The assembly an entry names, split into its points and its wildcard points; no points when the
// path is not a loaded data asset whose first data set is point data.
FAssemblyGroup ResolveAssembly(const FAssemblyEntry& Entry, int64 Count)
{
    FAssemblyGroup Group;
    Group.Count = Count;
    // ResolveObject finds only what is already in memory, so this depends on PrepareDataInternal
    // having loaded the path.
    const UPCGDataAsset* Asset = Entry.Path.IsEmpty() ? nullptr : Cast<UPCGDataAsset>(FSoftObjectPath(Entry.Path).ResolveObject());
    if (!Asset || Asset->Data.TaggedData.IsEmpty()) return Group;
    Group.Points = Cast<UPCGPointData>(Asset->Data.TaggedData[0].Data);
    if (!Group.Points) return Group;
    Group.Tags = Asset->Data.TaggedData[0].Tags;
    // If the second data set is missing or is not point data, Wildcards stays null and the group
    // places none.
    if (Asset->Data.TaggedData.Num() > 1) Group.Wildcards = Cast<UPCGPointData>(Asset->Data.TaggedData[1].Data);
    return Group;
}

class FRZ_PCGAssemblyArraySpawnerElement : public IPCGElement
{
protected:
    bool PrepareDataInternal(FPCGContext* Context) const override
    {
        // Loads every named assembly so that the execution finds them in memory.
        for (const FAssemblyEntry& Entry : ReadAssemblyEntries(*Context))
        {
            // TryLoad blocks until the load has ended. Its result can be ignored, because a path
            // that failed later resolves to a group without points.
            if (!Entry.Path.IsEmpty()) FSoftObjectPath(Entry.Path).TryLoad();
        }
        return true;
    }

    bool ExecuteInternal(FPCGContext* Context) const override
    {
        if (Context->InputData.GetInputsByPin(AssemblyDataPin).IsEmpty())
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Error, TEXT("An assembly property is empty."));
            return true;
        }

        // The origins in input order; they are gathered into one pool once the outputs have their arrays.
        TArray<const UPCGPointData*> OriginInputs;
        int64 NumOriginPoints = 0;
        const FPCGPoint* FirstOrigin = nullptr;
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(AssemblyOriginPointsPin))
        {
            if (const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data))
            {
                OriginInputs.Add(Points);
                NumOriginPoints += Points->GetNumPoints();
                // Taken from the inputs in their given order, because the position of this point
                // seeds the extra draws below.
                if (!FirstOrigin && Points->GetNumPoints() > 0) FirstOrigin = &Points->GetPoints()[0];
            }
            else
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Warning, TEXT("OriginPoints holds data that is not point data; it is skipped."));
            }
        }
        const int32 NumOrigins = static_cast<int32>(NumOriginPoints);

        const TArray<FAssemblyEntry> Entries = ReadAssemblyEntries(*Context);
        TArray<float> Weights;
        for (const FAssemblyEntry& Entry : Entries) Weights.Add(Entry.Weight);
        const TArray<int32> Counts = RZSpawnResources::AllocateCounts(Weights, NumOrigins);

        TArray<FAssemblyGroup> Groups;
        int64 Allocated = 0;
        // Even without usable weights the three outputs are created and added further down, with
        // no points in them.
        if (Counts.IsEmpty())
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Warning,
                               TEXT("AssemblyData has no assemblies whose weights sum to a finite value above 0; no assemblies are placed."));
        }
        else
        {
            for (int32 Index = 0; Index < Entries.Num(); ++Index)
            {
                Groups.Add(ResolveAssembly(Entries[Index], Counts[Index]));
                Allocated += Counts[Index];
            }
            // Rounding leaves some origins over: each gets one more instance of a drawn entry.
            const int32 Hash = FirstOrigin ? FMath::FloorToInt(FirstOrigin->GetLocation().X) + FMath::FloorToInt(FirstOrigin->GetLocation().Y) : 0;
            for (int64 Extra = 0; Extra < NumOrigins - Allocated; ++Extra)
            {
                // Consecutive seeds make the draws repeatable for the same first origin. A first
                // origin at X 120.7 and Y -35.2 gives Hash 120 + (-36) = 84, so the extras use
                // seeds 84, 85 and so on. The sum is unsigned so that it can wrap. The draw is
                // over row numbers and does not look at the weights.
                const FRandomStream Stream(static_cast<int32>(static_cast<uint32>(Hash) + static_cast<uint32>(Extra)));
                Groups.Add(ResolveAssembly(Entries[Stream.RandHelper(Entries.Num())], 1));
            }
        }

        // Every group's ranges, so that placing a group never grows a shared array. An instance's first
        // point is its base mesh, the others the rest of the arrangement.
        int64 NextOrigin = 0;
        int64 NumBases = 0;
        int64 NumRest = 0;
        int64 NumWildcards = 0;
        for (FAssemblyGroup& Group : Groups)
        {
            // A group whose asset did not resolve takes no origins: later groups move up, and the
            // unused origins stay at the end of the pool.
            if (!Group.Points) continue;
            const int64 PerInstance = Group.Points->GetNumPoints();
            // Each start is the running total so far. Two instances of 4 points followed by one
            // instance of 3 points give FirstOrigin 0 and 2, FirstBase 0 and 2, and FirstRest 0
            // and 6, with totals of 3 base points and 8 others.
            Group.FirstOrigin = NextOrigin;
            Group.FirstBase = NumBases;
            Group.FirstRest = NumRest;
            Group.FirstWildcard = NumWildcards;
            NextOrigin += Group.Count;
            NumBases += PerInstance > 0 ? Group.Count : 0;
            // The clamp matters for an empty arrangement, which would otherwise count as -1 point
            // per instance.
            NumRest += Group.Count * FMath::Max<int64>(PerInstance - 1, 0);
            NumWildcards += Group.Count * (Group.Wildcards ? Group.Wildcards->GetNumPoints() : 0);
        }

        // A new point data takes the largest kept point array there is: the outputs are made largest
        // first, so that each takes a kept array it fits in rather than growing into fresh memory
        // (which, at millions of points, costs more than the stamping itself); the origin pool takes
        // what is left.
        UPCGPointData* BaseMesh = nullptr;
        UPCGPointData* Resulting = nullptr;
        UPCGPointData* Wildcards = nullptr;
        // Holds the address of an output variable, so sorting changes the order of creation and
        // not which data ends up on which pin.
        struct FOutputNeed
        {
            UPCGPointData** Data;
            int64 Points;
        };
        FOutputNeed Needs[] = {{&Resulting, NumRest}, {&Wildcards, NumWildcards}, {&BaseMesh, NumBases}};
        std::stable_sort(std::begin(Needs), std::end(Needs), [](const FOutputNeed& A, const FOutputNeed& B) { return A.Points > B.Points; });
        for (const FOutputNeed& Need : Needs) *Need.Data = Context->NewData<UPCGPointData>();
        // PoolArray holds the buffer and has to stay in scope as long as Pool is used.
        const TSharedPtr<TArray<FPCGPoint>> PoolArray = PCGPointBuffers::Acquire();
        TArray<FPCGPoint>& Pool = *PoolArray;
        Pool.Reserve(NumOrigins);
        for (const UPCGPointData* Points : OriginInputs) Pool.Append(Points->GetPoints());
        // Each group takes a consecutive range of the pool, so the order after this call decides
        // which assembly lands on which origin. It has to come before the placing.
        URZ_PCGHelperFunctions::ShufflePointTransforms(Pool);
        // The attributes and tags of the first placed assembly (a first entry naming no assembly leaves
        // the next one to give them).
        const FAssemblyGroup* First = Groups.FindByPredicate([](const FAssemblyGroup& Group) { return Group.Points != nullptr; });
        TSet<FString> ResultTags;
        if (First)
        {
            // This comes before any group is placed, because the copiers below write into this
            // metadata.
            Resulting->MutableMetadata()->CopyFrom(*First->Points->ConstMetadata());
            ResultTags = First->Tags;
        }

        // The outputs' own arrays: kept ones, whose memory an earlier pass already touched.
        TArray<FPCGPoint>& BasePoints = BaseMesh->GetMutablePoints();
        TArray<FPCGPoint>& RestPoints = Resulting->GetMutablePoints();
        TArray<FPCGPoint>& WildcardPoints = Wildcards->GetMutablePoints();
        // The arrays get their full size here, so the loop below writes into existing elements and
        // its references are not moved by growth.
        BasePoints.SetNum(static_cast<int32>(NumBases));
        RestPoints.SetNum(static_cast<int32>(NumRest));
        WildcardPoints.SetNum(static_cast<int32>(NumWildcards));
        UPCGMetadata* ResultMetadata = Resulting->MutableMetadata();
        UPCGMetadata* WildcardMetadata = Wildcards->MutableMetadata();
        for (const FAssemblyGroup& Group : Groups)
        {
            if (!Group.Points) continue;
            const TArray<FPCGPoint>& Source = Group.Points->GetPoints();
            const UPCGMetadata& SourceMetadata = *Group.Points->ConstMetadata();
            // A named empty array lets both branches of the conditional yield a reference; a
            // temporary would force a copy of the wildcards.
            static const TArray<FPCGPoint> NoPoints;
            const TArray<FPCGPoint>& SourceWildcards = Group.Wildcards ? Group.Wildcards->GetPoints() : NoPoints;
            // Built for each group, because every asset brings its own metadata while the
            // destination stays the same.
            const RZPCGAttributes::FEntryCopier Copier(SourceMetadata, *ResultMetadata);
            int64 Base = Group.FirstBase;
            int64 Rest = Group.FirstRest;
            int64 Wildcard = Group.FirstWildcard;
            for (int64 Instance = 0; Instance < Group.Count; ++Instance)
            {
                const FPCGPoint& Origin = Pool[static_cast<int32>(Group.FirstOrigin + Instance)];
                const FQuat Turn = RZAssemblySpawner::StampRotation(Origin);
                for (int32 Index = 0; Index < Source.Num(); ++Index)
                {
                    const FPCGPoint& Point = Source[Index];
                    // An arrangement of 4 points advances Base by 1 and Rest by 3 per instance,
                    // which matches the ranges counted above.
                    FPCGPoint& Placed = Index == 0 ? BasePoints[static_cast<int32>(Base++)] : RestPoints[static_cast<int32>(Rest++)];
                    Placed = RZAssemblySpawner::StampPoint(Origin, Turn, Point);
                    // Base points get their keys from ResultMetadata as well. Those keys resolve
                    // on BaseMesh because the finished metadata is copied to it after the loop, so
                    // that copy cannot move ahead of the placing.
                    Placed.MetadataEntry = ResultMetadata->AddEntry();
                    Copier.Copy(Point.MetadataEntry, Placed.MetadataEntry);
                }
                for (const FPCGPoint& Point : SourceWildcards)
                {
                    FPCGPoint& Placed = WildcardPoints[static_cast<int32>(Wildcard++)];
                    Placed = RZAssemblySpawner::StampPoint(Origin, Turn, Point);
                    // The stamped copy still holds the key from the asset, so it gets a new row
                    // here. No attribute values are copied for wildcards.
                    Placed.MetadataEntry = WildcardMetadata->AddEntry();
                }
            }
        }
        // The base meshes carry the resulting points' attributes.
        BaseMesh->MutableMetadata()->CopyFrom(*ResultMetadata);
        // ResultTags is empty when no assembly was resolved. The wildcards go out without tags.
        Context->OutputData.Add(BaseMesh, AssemblyBaseMeshPointsPin, ResultTags);
        Context->OutputData.Add(Resulting, AssemblyResultingPointsPin, ResultTags);
        Context->OutputData.Add(Wildcards, AssemblyWildcardPointsPin);
        return true;
    }
};
}

namespace RZAssemblySpawner
{
// Truncates each coordinate to a whole number, so points within the same unit share a seed: (0.5,
// -0.5, 0.9) counts as (0, 0, 0) and gives 907633527. The arithmetic is unsigned because the
// products are meant to wrap, which would be undefined for signed integers.
int32 SeedFromPosition(const FVector& Position)
{
    const uint32 X = static_cast<uint32>(static_cast<int32>(Position.X));
    const uint32 Y = static_cast<uint32>(static_cast<int32>(Position.Y));
    const uint32 Z = static_cast<uint32>(static_cast<int32>(Position.Z));
    return static_cast<int32>((X * 196314165u + 907633515u) ^ (Y * 73148459u + 453816763u) ^ (Z * 34731343u + 453816743u));
}

// Goes through Euler angles and back, so the result can differ from the stored quaternion in sign
// or in the last digits. StampPoint turns offsets with it, but combines orientations with the
// stored rotation.
FQuat StampRotation(const FPCGPoint& Origin)
{
    return Origin.Transform.Rotator().Quaternion();
}

// Suits a single point; when many points share an origin, the other overload avoids working out
// the same rotation again.
FPCGPoint StampPoint(const FPCGPoint& Origin, const FPCGPoint& Point)
{
    return StampPoint(Origin, StampRotation(Origin), Point);
}

// The origin's scale enlarges the point but not its offset. With an origin at (100, 0, 0), a yaw
// of 90 degrees and a scale of 2, a point at (10, 0, 0) with scale 1 lands at (100, 10, 0) with
// scale 2. The point's own rotation applies first, then that of the origin.
FPCGPoint StampPoint(const FPCGPoint& Origin, const FQuat& Turn, const FPCGPoint& Point)
{
    FPCGPoint Placed = Point;
    Placed.Transform.SetTranslation(Origin.Transform.GetTranslation() + Turn.RotateVector(Point.Transform.GetTranslation()));
    Placed.Transform.SetRotation(Origin.Transform.GetRotation() * Point.Transform.GetRotation());
    // A scale that is near zero on all three axes is read as 1, so the point does not vanish. One
    // larger axis is enough to keep the scale as stored.
    const FVector PointScale = Point.Transform.GetScale3D().GetAbsMax() <= 1e-4 ? FVector(1.0, 1.0, 1.0) : Point.Transform.GetScale3D();
    Placed.Transform.SetScale3D(Origin.Transform.GetScale3D() * PointScale);
    // The seed depends on the final position, so it has to be set after the translation; copies of
    // one point at different origins can then differ.
    Placed.Seed = SeedFromPosition(Placed.Transform.GetTranslation());
    return Placed;
}

}

TArray<FPCGPinProperties> URz_PCGAssemblyArraySpawner::InputPinProperties() const
{
    // One connection may still bring several data items, and the element loops over all of them on
    // both pins.
    return {RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Point, AssemblyOriginPointsPin),
            RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Param, AssemblyDataPin)};
}

TArray<FPCGPinProperties> URz_PCGAssemblyArraySpawner::OutputPinProperties() const
{
    return {FPCGPinProperties(AssemblyBaseMeshPointsPin, EPCGDataType::Point), FPCGPinProperties(AssemblyResultingPointsPin, EPCGDataType::Point),
            FPCGPinProperties(AssemblyWildcardPointsPin, EPCGDataType::Point)};
}

FPCGElementPtr URz_PCGAssemblyArraySpawner::CreateElement() const
{
    return MakeShared<FRZ_PCGAssemblyArraySpawnerElement>();
}

IMPLEMENT_CLASS(URz_PCGAssemblyArraySpawner);
