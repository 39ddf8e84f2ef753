/*
 * Reduces PCG results to CRC-32 values in two independent ways. ComputeDataFingerprint turns a
 * spatial data item into points, sorts indices to them with CanonicalOrder and runs one CRC per
 * point property and supported metadata attribute over that order, without rounding.
 * ComputeResourceFingerprint walks what a component placed in the world, turns it into
 * FResourceEntry values with rounded transforms and passes them to SortAndHashEntries for a single
 * CRC. Both feed their values through the Write overloads, so the field order and widths chosen
 * there shape the results.
 */
#include "RZ_PCGFingerprint.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SceneComponent.h"
#include "Components/SplineComponent.h"
#include "Engine/StaticMesh.h"
#include "GameFramework/Actor.h"
#include "Metadata/PCGMetadata.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGManagedResource.h"
#include "Serialization/ArchiveCrc32.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>

IMPLEMENT_STRUCT(FRZ_PCGAttributeFingerprint)
    .Property("Name", &ThisStruct::Name, CPF_None)
    .Property("Crc", &ThisStruct::Crc, CPF_None);
IMPLEMENT_STRUCT(FRZ_PCGDataFingerprint)
    .Property("DataClass", &ThisStruct::DataClass, CPF_None)
    .Property("Pin", &ThisStruct::Pin, CPF_None)
    .Property("Tags", &ThisStruct::Tags, CPF_None)
    .Property("NumPoints", &ThisStruct::NumPoints, CPF_None)
    .Property("Bounds", &ThisStruct::Bounds, CPF_None)
    .Property("OrderCrc", &ThisStruct::OrderCrc, CPF_None)
    .Property("Attributes", &ThisStruct::Attributes, CPF_None);
IMPLEMENT_STRUCT(FRZ_PCGPartitionFingerprint)
    .Property("GridCoord", &ThisStruct::GridCoord, CPF_None)
    .Property("GridSize", &ThisStruct::GridSize, CPF_None)
    .Property("Data", &ThisStruct::Data, CPF_None);
IMPLEMENT_STRUCT(FRZ_PCGFingerprintSnapshot)
    .Property("Label", &ThisStruct::Label, CPF_None)
    .Property("GraphName", &ThisStruct::GraphName, CPF_None)
    .Property("FormatVersion", &ThisStruct::FormatVersion, CPF_None)
    .Property("Partitions", &ThisStruct::Partitions, CPF_None);
IMPLEMENT_STRUCT(FRZ_PCGResourceFingerprint)
    .Property("NumInstances", &ThisStruct::NumInstances, CPF_None)
    .Property("NumActors", &ThisStruct::NumActors, CPF_None)
    .Property("NumResources", &ThisStruct::NumResources, CPF_None)
    .Property("NumSplinePoints", &ThisStruct::NumSplinePoints, CPF_None)
    .Property("Crc", &ThisStruct::Crc, CPF_None);

namespace
{
// The overloads take scalars by value because the archive's operator<< wants a modifiable
// variable. Compound types are broken down into their scalars, so no padding bytes reach the CRC.
// Changing the order or width of a field changes the CRCs built on it, and they no longer match
// stored ones.
void Write(FArchive& Ar, double Value) { Ar << Value; }
void Write(FArchive& Ar, float Value) { Ar << Value; }
void Write(FArchive& Ar, int32 Value) { Ar << Value; }
void Write(FArchive& Ar, int64 Value) { Ar << Value; }
void Write(FArchive& Ar, const FVector2D& V) { Write(Ar, V.X), Write(Ar, V.Y); }
void Write(FArchive& Ar, const FVector& V) { Write(Ar, V.X), Write(Ar, V.Y), Write(Ar, V.Z); }
void Write(FArchive& Ar, const FVector4& V) { Write(Ar, V.X), Write(Ar, V.Y), Write(Ar, V.Z), Write(Ar, V.W); }
void Write(FArchive& Ar, const FQuat& Q) { Write(Ar, Q.X), Write(Ar, Q.Y), Write(Ar, Q.Z), Write(Ar, Q.W); }
void Write(FArchive& Ar, const FRotator& R) { Write(Ar, R.Pitch), Write(Ar, R.Yaw), Write(Ar, R.Roll); }
// The transform's archive order: rotation, translation, scale.
void Write(FArchive& Ar, const FTransform& T)
{
    Write(Ar, T.GetRotation());
    Write(Ar, T.GetTranslation());
    Write(Ar, T.GetScale3D());
}
void Write(FArchive& Ar, bool Value) { Ar << Value; }
void Write(FArchive& Ar, const FString& Value)
{
    // The archive operator takes a non-const reference since it serves loading as well as saving,
    // hence the local copy; the FName overload does the same.
    FString Copy = Value;
    Ar << Copy;
}
void Write(FArchive& Ar, const FName& Value)
{
    FName Copy = Value;
    Ar << Copy;
}
// The soft path's parts: package and asset names, then the sub-object path.
void Write(FArchive& Ar, const FSoftObjectPath& Path)
{
    Write(Ar, Path.GetLongPackageFName());
    Write(Ar, Path.GetAssetFName());
    Write(Ar, Path.GetSubPathString());
}

int64 Finish(const FArchiveCrc32& Ar)
{
    // Widening the unsigned CRC keeps it non-negative: 0xFFFFFFFF is stored as 4294967295, not as
    // -1.
    return static_cast<int64>(Ar.GetCrc());
}

// Exact order of two keys: by value, with NaNs after every number and among themselves by their bits,
// so that the sort stays a strict ordering whatever the data holds.
template <typename T>
int32 CompareExact(T A, T B)
{
    const bool bNanA = std::isnan(A);
    const bool bNanB = std::isnan(B);
    if (bNanA || bNanB)
    {
        // With one NaN the other key goes first: CompareExact(NaN, 5.0) gives 1 and
        // CompareExact(5.0, NaN) gives -1. Plain < would make NaN equal to every number, which
        // breaks the ordering std::sort requires.
        if (bNanA != bNanB) return bNanA ? 1 : -1;
        using FBits = std::conditional_t<sizeof(T) == 8, uint64, uint32>;
        // bit_cast needs source and target of equal size, so FBits is uint64 for double and uint32
        // for float.
        const FBits BitsA = std::bit_cast<FBits>(A);
        const FBits BitsB = std::bit_cast<FBits>(B);
        return BitsA < BitsB ? -1 : (BitsB < BitsA ? 1 : 0);
    }
    return A < B ? -1 : (B < A ? 1 : 0);
}

// Returns point indices in sorted order and leaves the points where they are. Locations with X of
// 5, 1 and 3 give {1, 2, 0}. All the per-attribute CRCs of one data item walk this same list, so
// they agree on which point comes first.
TArray<int32> CanonicalOrder(const TArray<FPCGPoint>& Points)
{
    TArray<int32> Order;
    Order.Reserve(Points.Num());
    for (int32 Index = 0; Index < Points.Num(); ++Index) Order.Add(Index);
    std::sort(Order.begin(), Order.end(), [&Points](int32 IndexA, int32 IndexB) {
        const FPCGPoint& A = Points[IndexA];
        const FPCGPoint& B = Points[IndexB];
        const FVector LocationA = A.Transform.GetLocation();
        const FVector LocationB = B.Transform.GetLocation();
        // A later key is consulted only while all earlier ones tie: X, Y, Z, then seed, density
        // and steepness. The sequence is part of the result, since reordering the keys can reorder
        // the points and so change the CRCs.
        int32 Result = CompareExact(LocationA.X, LocationB.X);
        if (Result == 0) Result = CompareExact(LocationA.Y, LocationB.Y);
        if (Result == 0) Result = CompareExact(LocationA.Z, LocationB.Z);
        if (Result == 0) Result = A.Seed < B.Seed ? -1 : (B.Seed < A.Seed ? 1 : 0);
        if (Result == 0) Result = CompareExact(A.Density, B.Density);
        if (Result == 0) Result = CompareExact(A.Steepness, B.Steepness);
        return Result < 0;
    });
    return Order;
}

// Starts a new CRC per call and lets WritePoint choose what part of a point goes in. The number of
// points is not written; it is kept separately in NumPoints.
template <typename FWriter>
int64 CrcOverPoints(const TArray<FPCGPoint>& Points, const TArray<int32>& Order, FWriter&& WritePoint)
{
    FArchiveCrc32 Ar;
    for (const int32 Index : Order) WritePoint(Ar, Points[Index]);
    return Finish(Ar);
}

// Looks the attribute up as type T and hashes its value for each point through the point's
// MetadataEntry. When the typed lookup finds nothing it returns false and leaves OutCrc alone, so
// the caller records no entry.
template <typename T>
bool HashAttribute(const UPCGMetadata& Metadata, FName Name, const TArray<FPCGPoint>& Points, const TArray<int32>& Order, int64& OutCrc)
{
    const FPCGMetadataAttribute<T>* Attribute = Metadata.GetConstTypedAttribute<T>(Name);
    if (!Attribute) return false;
    OutCrc = CrcOverPoints(Points, Order, [Attribute](FArchive& Ar, const FPCGPoint& Point) { Write(Ar, Attribute->GetValueFromItemKey(Point.MetadataEntry)); });
    return true;
}

// Turns the runtime type id into the matching HashAttribute instantiation. Supporting another type
// takes a case here and a Write overload for it.
bool HashAttributeOfType(EPCGMetadataTypes Type, const UPCGMetadata& Metadata, FName Name, const TArray<FPCGPoint>& Points,
                         const TArray<int32>& Order, int64& OutCrc)
{
    switch (Type)
    {
    case EPCGMetadataTypes::Float: return HashAttribute<float>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Double: return HashAttribute<double>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Integer32: return HashAttribute<int32>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Integer64: return HashAttribute<int64>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Vector2: return HashAttribute<FVector2D>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Vector: return HashAttribute<FVector>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Vector4: return HashAttribute<FVector4>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Quaternion: return HashAttribute<FQuat>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Transform: return HashAttribute<FTransform>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::String: return HashAttribute<FString>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Boolean: return HashAttribute<bool>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Rotator: return HashAttribute<FRotator>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::Name: return HashAttribute<FName>(Metadata, Name, Points, Order, OutCrc);
    case EPCGMetadataTypes::SoftObjectPath: return HashAttribute<FSoftObjectPath>(Metadata, Name, Points, Order, OutCrc);
    // A type without a case is left out of the fingerprint rather than recorded with a CRC of 0.
    default: return false;
    }
}

// Scales, then rounds to the nearest integer with halves going towards positive infinity. With a
// factor of 100, 0.125 becomes 12.5 and then 13, while -0.125 becomes -12.5 and then -12.
// Truncation by the cast alone would instead merge values on both sides of zero.
int64 RoundHalfUp64(double Value, double Factor)
{
    return static_cast<int64>(std::floor(Value * Factor + 0.5));
}

int32 RoundHalfUp32(double Value, double Factor)
{
    return static_cast<int32>(std::floor(Value * Factor + 0.5));
}
}

bool RZ_PCGFingerprint::ComputeDataFingerprint(const UPCGData* Data, FName PinLabel, const TArray<FString>& Tags, bool bIncludeMetadata,
                                               FRZ_PCGDataFingerprint& OutFingerprint, FPCGContext* Context)
{
    const UPCGSpatialData* Spatial = Cast<UPCGSpatialData>(Data);
    if (!Spatial) return false;
    const UPCGPointData* PointData = Spatial->ToPointData(Context, FBox());
    if (!PointData) return false;

    // Filled locally and moved out at the end, so that the failing returns above leave the
    // caller's fingerprint untouched.
    FRZ_PCGDataFingerprint Result;
    Result.DataClass = Data->GetClass()->GetName();
    Result.Pin = PinLabel;
    Result.Tags = Tags;
    // Input tags come from a set without a meaningful order; sorting them makes the lists of two
    // runs comparable.
    std::sort(Result.Tags.begin(), Result.Tags.end(), [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
    const TArray<FPCGPoint>& Points = PointData->GetPoints();
    Result.NumPoints = Points.Num();
    // Grows the box by point locations alone; the points' own BoundsMin and BoundsMax do not widen
    // it, and are hashed separately below.
    for (const FPCGPoint& Point : Points) Result.Bounds += Point.Transform.GetLocation();

    const TArray<int32> Order = CanonicalOrder(Points);
    Result.Attributes.Reserve(7);
    // Hashes one built-in property over the shared order and appends it. The calls below therefore
    // fix the positions of the first seven entries in Attributes. The $ prefix sets these names
    // apart from ordinary metadata names.
    auto AddProperty = [&](const TCHAR* Name, auto&& WritePoint) {
        Result.Attributes.Add(FRZ_PCGAttributeFingerprint{FName(Name), CrcOverPoints(Points, Order, WritePoint)});
    };
    AddProperty(TEXT("$Transform"), [](FArchive& Ar, const FPCGPoint& P) { Write(Ar, P.Transform); });
    AddProperty(TEXT("$Density"), [](FArchive& Ar, const FPCGPoint& P) { Write(Ar, P.Density); });
    AddProperty(TEXT("$BoundsMin"), [](FArchive& Ar, const FPCGPoint& P) { Write(Ar, P.BoundsMin); });
    AddProperty(TEXT("$BoundsMax"), [](FArchive& Ar, const FPCGPoint& P) { Write(Ar, P.BoundsMax); });
    AddProperty(TEXT("$Color"), [](FArchive& Ar, const FPCGPoint& P) { Write(Ar, P.Color); });
    AddProperty(TEXT("$Steepness"), [](FArchive& Ar, const FPCGPoint& P) { Write(Ar, P.Steepness); });
    AddProperty(TEXT("$Seed"), [](FArchive& Ar, const FPCGPoint& P) { Write(Ar, P.Seed); });

    {
        // Walks Points directly instead of Order. Two runs that hold the same points at distinct
        // positions, but store them in a different sequence, agree in $Transform and differ here.
        FArchiveCrc32 Ar;
        for (const FPCGPoint& Point : Points) Write(Ar, Point.Transform.GetLocation());
        Result.OrderCrc = Finish(Ar);
    }

    const UPCGMetadata* Metadata = PointData->ConstMetadata();
    if (bIncludeMetadata && Metadata)
    {
        for (const FName& Name : Metadata->GetAttributeNames())
        {
            const FPCGMetadataAttributeBase* Attribute = Metadata->GetConstAttribute(Name);
            // A name without an attribute behind it is skipped, as is a type that
            // HashAttributeOfType does not handle; neither leaves an entry behind.
            if (!Attribute) continue;
            int64 Crc = 0;
            if (HashAttributeOfType(Attribute->GetTypeId(), *Metadata, Name, Points, Order, Crc))
            {
                Result.Attributes.Add(FRZ_PCGAttributeFingerprint{Name, Crc});
            }
        }
    }
    OutFingerprint = MoveTemp(Result);
    return true;
}

// Rounds the transform to integers, so that tiny floating-point differences between runs mostly
// vanish and entries can be compared exactly. Two values close together can still land on
// different sides of a rounding step: 1.004 gives position 100 and 1.006 gives 101.
RZ_PCGFingerprint::FResourceEntry RZ_PCGFingerprint::FResourceEntry::Make(const FString& InName, const FTransform& Transform)
{
    FResourceEntry Entry;
    Entry.Name = InName;
    const FVector Location = Transform.GetTranslation();
    const FQuat Rotation = Transform.GetRotation();
    const FVector Scale = Transform.GetScale3D();
    // Positions get 64 bits because large worlds multiplied by 100 can exceed 32 bits: a
    // coordinate of 30000000 becomes 3000000000.
    Entry.Position[0] = RoundHalfUp64(Location.X, 100.0);
    Entry.Position[1] = RoundHalfUp64(Location.Y, 100.0);
    Entry.Position[2] = RoundHalfUp64(Location.Z, 100.0);
    // Quaternion parts of a unit rotation lie between -1 and 1, so they end up between -10000 and
    // 10000. A quarter turn about Z has Z and W near 0.70711, and both become 7071.
    Entry.Rotation[0] = RoundHalfUp32(Rotation.X, 10000.0);
    Entry.Rotation[1] = RoundHalfUp32(Rotation.Y, 10000.0);
    Entry.Rotation[2] = RoundHalfUp32(Rotation.Z, 10000.0);
    Entry.Rotation[3] = RoundHalfUp32(Rotation.W, 10000.0);
    Entry.Scale[0] = RoundHalfUp32(Scale.X, 1000.0);
    Entry.Scale[1] = RoundHalfUp32(Scale.Y, 1000.0);
    Entry.Scale[2] = RoundHalfUp32(Scale.Z, 1000.0);
    return Entry;
}

FString RZ_PCGFingerprint::FResourceEntry::ToLine() const
{
    // An entry named Tree with the identity transform prints as
    // Tree|0|0|0|0|0|0|10000|1000|1000|1000. The casts to long long match %lld on platforms where
    // int64 is a different type.
    return FString::Printf(TEXT("%s|%lld|%lld|%lld|%d|%d|%d|%d|%d|%d|%d"), *Name, static_cast<long long>(Position[0]), static_cast<long long>(Position[1]),
                           static_cast<long long>(Position[2]), Rotation[0], Rotation[1], Rotation[2], Rotation[3], Scale[0], Scale[1], Scale[2]);
}

// Orders the entries by name, then by rounded position, rotation and scale, and hashes them in
// that sequence. The caller's array stays sorted, which ComputeResourceFingerprint uses to print
// its lines in the hashed order.
uint32 RZ_PCGFingerprint::SortAndHashEntries(TArray<FResourceEntry>& Entries)
{
    std::sort(Entries.begin(), Entries.end(), [](const FResourceEntry& A, const FResourceEntry& B) {
        // Compare returns 0 for names that match apart from letter case, and the comparison then
        // moves on to the numbers.
        if (const int32 ByName = A.Name.Compare(B.Name, ESearchCase::IgnoreCase)) return ByName < 0;
        for (int32 Axis = 0; Axis < 3; ++Axis)
            if (A.Position[Axis] != B.Position[Axis]) return A.Position[Axis] < B.Position[Axis];
        for (int32 Part = 0; Part < 4; ++Part)
            if (A.Rotation[Part] != B.Rotation[Part]) return A.Rotation[Part] < B.Rotation[Part];
        for (int32 Axis = 0; Axis < 3; ++Axis)
            if (A.Scale[Axis] != B.Scale[Axis]) return A.Scale[Axis] < B.Scale[Axis];
        return false;
    });
    FArchiveCrc32 Ar;
    for (const FResourceEntry& Entry : Entries)
    {
        // Hashes the rounded integers and not the original transform, so the CRC has the same
        // tolerance as the printed lines.
        Write(Ar, Entry.Name);
        for (const int64 Value : Entry.Position) Write(Ar, Value);
        for (const int32 Value : Entry.Rotation) Write(Ar, Value);
        for (const int32 Value : Entry.Scale) Write(Ar, Value);
    }
    return Ar.GetCrc();
}

namespace
{
// Adds one entry per spline point, in world space for location and rotation, and counts it. The
// index goes into the name, as in Base/0 and Base/1, so exchanging two points at different places
// changes the CRC even though the entries are sorted. Sorting is textual, which puts Base/10 ahead
// of Base/2.
void AddSplinePoints(const USplineComponent& Spline, const FString& BaseName, TArray<RZ_PCGFingerprint::FResourceEntry>& Entries, int32& NumSplinePoints)
{
    for (int32 Index = 0; Index < Spline.GetNumberOfSplinePoints(); ++Index)
    {
        const FQuat Rotation = Spline.GetRotationAtSplinePoint(Index, ESplineCoordinateSpace::World).Quaternion();
        const FTransform Transform(Rotation, Spline.GetLocationAtSplinePoint(Index, ESplineCoordinateSpace::World), Spline.GetScaleAtSplinePoint(Index));
        Entries.Add(RZ_PCGFingerprint::FResourceEntry::Make(FString::Printf(TEXT("%s/%d"), *BaseName, Index), Transform));
        ++NumSplinePoints;
    }
}
}

bool RZ_PCGFingerprint::ComputeResourceFingerprint(const UPCGComponent* Component, FRZ_PCGResourceFingerprint& OutFingerprint, TArray<FString>* OutLines)
{
    // Reset before the null check, so a caller that ignores the false result sees zeros and not
    // the numbers of an earlier call.
    OutFingerprint = FRZ_PCGResourceFingerprint();
    if (!Component) return false;

    TArray<FResourceEntry> Entries;
    for (const UPCGManagedResource* Resource : Component->GetManagedResources())
    {
        if (!Resource) continue;
        // Counts each non-null resource before looking inside it, so one whose component or actors
        // are gone still shows up in NumResources without adding entries.
        ++OutFingerprint.NumResources;
        // Tested ahead of UPCGManagedComponent, whose branch would record one entry for the
        // component as a whole instead of one per instance.
        if (const UPCGManagedISMComponent* ManagedInstances = Cast<UPCGManagedISMComponent>(Resource))
        {
            const UInstancedStaticMeshComponent* Instances = ManagedInstances->GetComponent();
            if (!Instances) continue;
            const UStaticMesh* Mesh = Instances->GetStaticMesh();
            // Instances are named after their mesh, so swapping the mesh changes the CRC; without
            // a mesh the component's class stands in.
            const FString Name = Mesh ? Mesh->GetPathName() : Instances->GetClass()->GetPathName();
            for (int32 Index = 0; Index < Instances->GetInstanceCount(); ++Index)
            {
                FTransform Transform;
                // The last argument asks for world space. An index without a transform is skipped
                // and not counted, so NumInstances equals the number of instance entries.
                if (!Instances->GetInstanceTransform(Index, Transform, true)) continue;
                Entries.Add(FResourceEntry::Make(Name, Transform));
                ++OutFingerprint.NumInstances;
            }
        }
        else if (const UPCGManagedActors* ManagedActors = Cast<UPCGManagedActors>(Resource))
        {
            for (const TSoftObjectPtr<AActor>& Reference : ManagedActors->GeneratedActorsArray)
            {
                // Get resolves the soft reference without loading anything; an actor that is
                // unloaded or being destroyed is left out.
                const AActor* Actor = Reference.Get();
                if (!IsValid(Actor)) continue;
                const FString ClassPath = Actor->GetClass()->GetPathName();
                const USceneComponent* Root = Actor->GetRootComponent();
                // Class path and not actor name, since instance names can differ between runs. An
                // actor without a root component is entered at the identity transform.
                Entries.Add(FResourceEntry::Make(ClassPath, Root ? Root->GetComponentTransform() : FTransform::Identity));
                ++OutFingerprint.NumActors;
                TArray<USplineComponent*> Splines;
                Actor->GetComponents(Splines);
                for (const USplineComponent* Spline : Splines)
                {
                    // The # and the component class keep these points apart from the actor's own
                    // entry, as in ClassPath#SplineClass/0.
                    if (Spline) AddSplinePoints(*Spline, ClassPath + TEXT("#") + Spline->GetClass()->GetName(), Entries, OutFingerprint.NumSplinePoints);
                }
            }
        }
        else if (const UPCGManagedComponent* ManagedComponent = Cast<UPCGManagedComponent>(Resource))
        {
            const UActorComponent* Generated = ManagedComponent->GeneratedComponent.Get();
            if (!IsValid(Generated)) continue;
            const FString Name = Generated->GetClass()->GetPathName();
            const USceneComponent* Scene = Cast<USceneComponent>(Generated);
            // Adds to the entries and the CRC but to no counter of its own; spline points of the
            // component are counted by AddSplinePoints.
            Entries.Add(FResourceEntry::Make(Name, Scene ? Scene->GetComponentTransform() : FTransform::Identity));
            if (const USplineComponent* Spline = Cast<USplineComponent>(Generated)) AddSplinePoints(*Spline, Name, Entries, OutFingerprint.NumSplinePoints);
        }
        else
        {
            // An unrecognised kind of resource still contributes its class path, so its appearance
            // or disappearance changes the CRC, though its contents do not.
            Entries.Add(FResourceEntry::Make(Resource->GetClass()->GetPathName(), FTransform::Identity));
        }
    }
    OutFingerprint.Crc = static_cast<int64>(SortAndHashEntries(Entries));
    if (OutLines)
    {
        // Must follow SortAndHashEntries to come out sorted. Lines already in OutLines are kept,
        // as this only appends.
        for (const FResourceEntry& Entry : Entries) OutLines->Add(Entry.ToLine());
    }
    return true;
}
