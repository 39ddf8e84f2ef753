/*
 * Checks the fingerprint functions in two groups. The first builds point data in memory, runs
 * ComputeDataFingerprint on it and compares the CRCs with ones computed from hand-written bytes,
 * which pins the byte layout and the sort order as well as the result. The second attaches managed
 * resources to a PCG component in a throwaway world and checks the counts, text lines and combined
 * CRC from ComputeResourceFingerprint. A changed expectation here means that fingerprints taken
 * earlier no longer compare with new ones.
 */
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SplineComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/Crc.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGManagedResource.h"
#include "RZ_PCGFingerprint.h"
#include "Serialization/ArchiveCrc32.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
UPCGPointData* MakePoints(const TArray<FPCGPoint>& Points)
{
    // No reference is held on this object, so a garbage collection may remove it. A test must be
    // done with the returned data before it collects.
    UPCGPointData* Data = NewObject<UPCGPointData>(GetTransientPackage());
    Data->SetPoints(Points);
    return Data;
}

FPCGPoint PointAt(double X, double Y, double Z, int32 Seed = 0)
{
    // Rotation and scale stay at identity and density at 1, so a test only has to set the fields
    // it wants to differ.
    FPCGPoint Point(FTransform(FVector(X, Y, Z)), 1.0f, Seed);
    return Point;
}

int64 CrcOf(const FRZ_PCGDataFingerprint& Fingerprint, const TCHAR* Name)
{
    for (const FRZ_PCGAttributeFingerprint& Entry : Fingerprint.Attributes)
    {
        if (Entry.Name == FName(Name)) return Entry.Crc;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value must still
    // be returned. -1 lies outside the unsigned 32-bit range and cannot be mistaken for a real
    // CRC.
    ADD_FAILURE() << "no entry " << Name;
    return -1;
}

// Lays the values end to end as they sit in memory and hashes them in one pass, the way an
// attribute column is expected to be hashed. BytesCrc<float>({0.75f, 0.25f}) hashes 8 bytes, with
// those of 0.75 first.
template <typename T>
uint32 BytesCrc(std::initializer_list<T> Values)
{
    TArray<uint8> Bytes;
    for (const T& Value : Values)
    {
        const int32 Offset = Bytes.Num();
        Bytes.AddZeroed(sizeof(T));
        // GetData is read after AddZeroed because growing the array can move its storage.
        std::memcpy(Bytes.GetData() + Offset, &Value, sizeof(T));
    }
    return FCrc::MemCrc32(Bytes.GetData(), Bytes.Num());
}

// The order matters: the tests compare entry Index of a fingerprint with entry Index of this
// table.
const TCHAR* const PropertyNames[] = {TEXT("$Transform"), TEXT("$Density"), TEXT("$BoundsMin"), TEXT("$BoundsMax"),
                                      TEXT("$Color"),     TEXT("$Steepness"), TEXT("$Seed")};
}

// The points are stored as Far, Near but hashed as Near, Far, so a fingerprint that skipped the
// sort would fail on density, seed and transform. The two points differ in all three of those.
TEST(RZ_PCGDataFingerprint, HashesEveryPropertyByTheCrcConventionInCanonicalOrder)
{
    FPCGPoint Far = PointAt(5.0, 0.0, 0.0, 7);
    Far.Density = 0.25f;
    FPCGPoint Near = PointAt(-1.5, 2.0, 3.0, 9);
    Near.Density = 0.75f;
    UPCGPointData* Data = MakePoints({Far, Near});

    FRZ_PCGDataFingerprint Fingerprint;
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeDataFingerprint(Data, FName(TEXT("In")), {TEXT("beta"), TEXT("Alpha")}, false, Fingerprint, nullptr));
    EXPECT_EQ(Fingerprint.DataClass, UPCGPointData::StaticClass()->GetName());
    EXPECT_EQ(Fingerprint.Pin, FName(TEXT("In")));
    // The tags went in as beta, Alpha and come back sorted, so the order in which a caller
    // collects them does not show up in the fingerprint.
    EXPECT_EQ(Fingerprint.Tags, (TArray<FString>{TEXT("Alpha"), TEXT("beta")}));
    EXPECT_EQ(Fingerprint.NumPoints, 2);
    ASSERT_TRUE(Fingerprint.Bounds.IsValid);
    // The corners are taken per axis over both positions. Min is (-1.5, 0, 0): x comes from Near,
    // y and z from Far, so the corner need not be one of the points.
    EXPECT_EQ(Fingerprint.Bounds.Min, FVector(-1.5, 0.0, 0.0));
    EXPECT_EQ(Fingerprint.Bounds.Max, FVector(5.0, 2.0, 3.0));

    // Exactly the seven properties, in their fixed order, without metadata.
    ASSERT_EQ(Fingerprint.Attributes.Num(), 7);
    for (int32 Index = 0; Index < 7; ++Index) EXPECT_EQ(Fingerprint.Attributes[Index].Name, FName(PropertyNames[Index]));

    // Canonical order is ascending X: Near, then Far.
    EXPECT_EQ(CrcOf(Fingerprint, TEXT("$Density")), BytesCrc<float>({0.75f, 0.25f}));
    EXPECT_EQ(CrcOf(Fingerprint, TEXT("$Seed")), BytesCrc<int32>({9, 7}));
    // Ten doubles per point: rotation x, y, z, w, then position, then scale. Near gives 0, 0, 0,
    // 1, -1.5, 2, 3, 1, 1, 1 and Far follows, 160 bytes in all.
    EXPECT_EQ(CrcOf(Fingerprint, TEXT("$Transform")),
              BytesCrc<double>({0, 0, 0, 1, -1.5, 2, 3, 1, 1, 1, 0, 0, 0, 1, 5, 0, 0, 1, 1, 1}));
    // The stored order for the positions.
    EXPECT_EQ(Fingerprint.OrderCrc, BytesCrc<double>({5, 0, 0, -1.5, 2, 3}));
}

// The attribute CRCs describe the set of points, while OrderCrc describes how they were stored. A
// and B sort to the same sequence from either direction, so the first part expects seven equal
// CRCs and two different order CRCs. The second part shows the limit of that rule when the sort
// cannot tell two points apart.
TEST(RZ_PCGDataFingerprint, StoredOrderChangesOnlyTheOrderCrc)
{
    FPCGPoint A = PointAt(1.0, 0.0, 0.0, 1);
    FPCGPoint B = PointAt(2.0, 0.0, 0.0, 2);
    FRZ_PCGDataFingerprint Forward;
    FRZ_PCGDataFingerprint Backward;
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeDataFingerprint(MakePoints({A, B}), NAME_None, {}, true, Forward, nullptr));
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeDataFingerprint(MakePoints({B, A}), NAME_None, {}, true, Backward, nullptr));
    for (int32 Index = 0; Index < 7; ++Index) EXPECT_EQ(Forward.Attributes[Index].Crc, Backward.Attributes[Index].Crc) << PropertyNames[Index];
    EXPECT_NE(Forward.OrderCrc, Backward.OrderCrc);

    // Equal in every sort key, different rotations: the transform CRC follows the stored order.
    FPCGPoint Turned = A;
    // Turned keeps the position, density and seed of A and gets a yaw of 90 degrees. Rotation does
    // not take part in the sort, so nothing puts the two points into one agreed order.
    Turned.Transform.SetRotation(FRotator(0.0, 90.0, 0.0).Quaternion());
    FRZ_PCGDataFingerprint First;
    FRZ_PCGDataFingerprint Second;
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeDataFingerprint(MakePoints({A, Turned}), NAME_None, {}, false, First, nullptr));
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeDataFingerprint(MakePoints({Turned, A}), NAME_None, {}, false, Second, nullptr));
    EXPECT_NE(CrcOf(First, TEXT("$Transform")), CrcOf(Second, TEXT("$Transform")));
}

// Covers the values a point gets from metadata, including the default for a point without an
// entry, and then the result for data with no points at all.
TEST(RZ_PCGDataFingerprint, MetadataAttributesAreHashedPerPointAndEmptyDataHashesToZero)
{
    UPCGPointData* Data = MakePoints({PointAt(2.0, 0.0, 0.0), PointAt(1.0, 0.0, 0.0)});
    UPCGMetadata* Metadata = Data->MutableMetadata();
    // The default of -1 differs from the stored 40 and from zero, so the CRC shows whether the
    // default was really read.
    FPCGMetadataAttribute<int32>* Count = Metadata->CreateAttribute<int32>(FName(TEXT("Count")), -1);
    FPCGMetadataAttribute<FName>* Kind = Metadata->CreateAttribute<FName>(FName(TEXT("Kind")), NAME_None);
    FPCGMetadataAttribute<FString>* Label = Metadata->CreateAttribute<FString>(FName(TEXT("Label")), FString());
    TArray<FPCGPoint>& Points = Data->GetMutablePoints();
    // The entry must be assigned to the point before the values are set, since its key is what
    // ties the values to this point.
    Points[0].MetadataEntry = Metadata->AddEntry();
    Count->SetValue(Points[0].MetadataEntry, 40);
    Kind->SetValue(Points[0].MetadataEntry, FName(TEXT("Rock")));
    Label->SetValue(Points[0].MetadataEntry, TEXT("ab"));
    // The second point has no entry: it reads the defaults.

    FRZ_PCGDataFingerprint Fingerprint;
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeDataFingerprint(Data, NAME_None, {}, true, Fingerprint, nullptr));
    // Seven properties and three metadata attributes. The metadata starts at index 7 with Count,
    // Kind and Label in that order.
    ASSERT_EQ(Fingerprint.Attributes.Num(), 10);
    EXPECT_EQ(Fingerprint.Attributes[7].Name, FName(TEXT("Count")));
    // Canonical order: x = 1 (defaults) first, then x = 2.
    EXPECT_EQ(Fingerprint.Attributes[7].Crc, BytesCrc<int32>({-1, 40}));
    // Names fold their text, each character as four little-endian bytes, into the running CRC-32:
    // "None" then "Rock" (the value zlib's crc32 gives for those 32 bytes).
    EXPECT_EQ(Fingerprint.Attributes[8].Crc, 0x8d9ab13e);
    // A string is hashed in its archive form: a 32-bit length that counts the terminator, then the
    // characters. The default string is just the length 0, four bytes; "ab" has length 3, followed
    // by 'a', 'b' and 0. Together that is 11 bytes.
    const uint8 StringBytes[] = {0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0};
    EXPECT_EQ(Fingerprint.Attributes[9].Crc, FCrc::MemCrc32(StringBytes, sizeof(StringBytes)));

    UPCGPointData* Empty = MakePoints({});
    Empty->MutableMetadata()->CreateAttribute<double>(FName(TEXT("Height")), 0.0);
    FRZ_PCGDataFingerprint Nothing;
    // Having no points is a success, not a failure. The seven properties and Height are still
    // listed, eight entries with a CRC of 0, so the attribute layout of empty data stays visible.
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeDataFingerprint(Empty, NAME_None, {}, true, Nothing, nullptr));
    EXPECT_EQ(Nothing.NumPoints, 0);
    EXPECT_FALSE(Nothing.Bounds.IsValid);
    // An invalid box must still hold zeroed corners, or leftover values could reach whoever prints
    // or stores the bounds.
    EXPECT_EQ(Nothing.Bounds.Min, FVector::ZeroVector);
    EXPECT_EQ(Nothing.OrderCrc, 0);
    ASSERT_EQ(Nothing.Attributes.Num(), 8);
    for (const FRZ_PCGAttributeFingerprint& Entry : Nothing.Attributes) EXPECT_EQ(Entry.Crc, 0) << *Entry.Name.ToString();
}

// A refusal must leave the output as it was. The 99 is a marker that any write to NumPoints would
// destroy; both parameter data and a null pointer have to return false without touching it.
TEST(RZ_PCGDataFingerprint, DataThatIsNotSpatialGivesNoFingerprint)
{
    FRZ_PCGDataFingerprint Untouched;
    Untouched.NumPoints = 99;
    EXPECT_FALSE(RZ_PCGFingerprint::ComputeDataFingerprint(NewObject<UPCGParamData>(GetTransientPackage()), NAME_None, {}, true, Untouched, nullptr));
    EXPECT_FALSE(RZ_PCGFingerprint::ComputeDataFingerprint(nullptr, NAME_None, {}, true, Untouched, nullptr));
    EXPECT_EQ(Untouched.NumPoints, 99);
    EXPECT_EQ(FRZ_PCGDataFingerprint::StaticStruct()->GetName(), FString(TEXT("RZ_PCGDataFingerprint")));
}

// Positions are kept in hundredths, rotations in ten-thousandths and scales in thousandths, as
// whole numbers, so tiny floating-point differences between runs vanish. Halves go towards
// positive infinity: 0.125 becomes 12.5 and then 13, but -0.125 becomes -12.5 and then -12.
TEST(RZ_PCGResourceEntry, QuantisesWithHalvesRoundedUp)
{
    const RZ_PCGFingerprint::FResourceEntry Entry =
        RZ_PCGFingerprint::FResourceEntry::Make(TEXT("/Game/Rock"), FTransform(FQuat::Identity, FVector(0.125, -0.125, 0.004), FVector(1.0005, 2.0, 0.5)));
    EXPECT_EQ(Entry.Position[0], 13);
    EXPECT_EQ(Entry.Position[1], -12);
    EXPECT_EQ(Entry.Position[2], 0);
    EXPECT_EQ(Entry.Rotation[3], 10000);
    EXPECT_EQ(Entry.Scale[0], 1001);
    // The line holds the name, three position values, the rotation as x, y, z, w and three scale
    // values, separated by bars.
    EXPECT_EQ(Entry.ToLine(), FString(TEXT("/Game/Rock|13|-12|0|0|0|0|10000|1001|2000|500")));

    // Within the quantum two placements hash alike; beyond it they differ.
    auto CrcAt = [](double X) {
        TArray<RZ_PCGFingerprint::FResourceEntry> Entries = {RZ_PCGFingerprint::FResourceEntry::Make(TEXT("/Game/Rock"), FTransform(FVector(X, 0.0, 0.0)))};
        return RZ_PCGFingerprint::SortAndHashEntries(Entries);
    };
    // 10.0 and 10.004 both become 1000, while 10.01 becomes 1001. Two close values on either side
    // of a rounding boundary would still differ.
    EXPECT_EQ(CrcAt(10.0), CrcAt(10.004));
    EXPECT_NE(CrcAt(10.0), CrcAt(10.01));
}

// Gives each resource test its own game world with an owner actor and a PCG component that starts
// without managed resources. The tests add resources to Component and then fingerprint it.
class RZ_PCGResourceFingerprintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("FingerprintMap")));
        World->InitWorld();
        Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FActorSpawnParameters{});
        Component = NewObject<UPCGComponent>(Owner);
    }
    void TearDown() override
    {
        World->DestroyWorld(false);
        // Collecting here clears out the objects of this test before the next one creates a world
        // with the same name.
        CollectGarbage();
    }

    // Each call adds one managed resource with any number of instances. It works on whatever
    // Component points to at that moment, which lets a test swap in a second component and reuse
    // the helper.
    UInstancedStaticMeshComponent* AddInstances(UStaticMesh* Mesh, std::initializer_list<FVector> Locations)
    {
        UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(Owner);
        Instances->SetStaticMesh(Mesh);
        for (const FVector& Location : Locations) Instances->AddInstance(FTransform(Location));
        UPCGManagedISMComponent* Resource = NewObject<UPCGManagedISMComponent>(Component);
        Resource->GeneratedComponent = Instances;
        Component->AddToManagedResources(Resource);
        return Instances;
    }

    UWorld* World = nullptr;
    AActor* Owner = nullptr;
    UPCGComponent* Component = nullptr;
};

TEST_F(RZ_PCGResourceFingerprintTest, NothingPlacedGivesZeroAndANullComponentFails)
{
    FRZ_PCGResourceFingerprint Fingerprint;
    Fingerprint.NumActors = 5;
    EXPECT_FALSE(RZ_PCGFingerprint::ComputeResourceFingerprint(nullptr, Fingerprint));
    // Unlike the data fingerprint, this output is cleared even when the call fails: the 5 set
    // above must be gone.
    EXPECT_EQ(Fingerprint.NumActors, 0);
    TArray<FString> Lines;
    // A component that placed nothing succeeds with a CRC of 0, so the return value is what
    // separates "nothing placed" from "no component".
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeResourceFingerprint(Component, Fingerprint, &Lines));
    EXPECT_EQ(Fingerprint.NumResources, 0);
    EXPECT_EQ(Fingerprint.Crc, 0);
    EXPECT_TRUE(Lines.IsEmpty());
}

TEST_F(RZ_PCGResourceFingerprintTest, InstancesAreSortedSoTheirOrderDoesNotMatter)
{
    UStaticMesh* Rock = NewObject<UStaticMesh>(GetTransientPackage(), FName(TEXT("Rock")));
    AddInstances(Rock, {FVector(300.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0)});
    FRZ_PCGResourceFingerprint First;
    TArray<FString> Lines;
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeResourceFingerprint(Component, First, &Lines));
    EXPECT_EQ(First.NumResources, 1);
    EXPECT_EQ(First.NumInstances, 2);
    ASSERT_EQ(Lines.Num(), 2);
    // The instance at x = 100 was added second but comes first, since 10000 sorts before 30000.
    // The tail of the line is the identity rotation and a scale of 1 on each axis.
    EXPECT_TRUE(Lines[0].StartsWith(Rock->GetPathName() + TEXT("|10000|0|0|")));
    EXPECT_TRUE(Lines[0].EndsWith(TEXT("|0|0|0|10000|1000|1000|1000")));

    // The same placements in the other order.
    UPCGComponent* Other = NewObject<UPCGComponent>(Owner);
    // After the swap Component is the fresh, empty one, so AddInstances fills that and the first
    // component keeps its own resource.
    std::swap(Component, Other);
    AddInstances(Rock, {FVector(100.0, 0.0, 0.0), FVector(300.0, 0.0, 0.0)});
    FRZ_PCGResourceFingerprint Swapped;
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeResourceFingerprint(Component, Swapped));
    EXPECT_EQ(Swapped.Crc, First.Crc);
}

// In byte order 'R' comes before 'b', so a case-sensitive sort would put Rock first. Ignoring case
// puts /Game/b first in both arrays, yet the CRCs differ because Rock and ROCK are hashed as
// written.
TEST(RZ_PCGResourceEntry, NamesSortIgnoringCaseButHashTheirBytes)
{
    using RZ_PCGFingerprint::FResourceEntry;
    TArray<FResourceEntry> Lower = {FResourceEntry::Make(TEXT("/Game/b"), FTransform(FVector(1.0, 0.0, 0.0))),
                                    FResourceEntry::Make(TEXT("/Game/Rock"), FTransform::Identity)};
    TArray<FResourceEntry> Upper = {FResourceEntry::Make(TEXT("/Game/ROCK"), FTransform::Identity),
                                    FResourceEntry::Make(TEXT("/Game/b"), FTransform(FVector(1.0, 0.0, 0.0)))};
    const uint32 LowerCrc = RZ_PCGFingerprint::SortAndHashEntries(Lower);
    const uint32 UpperCrc = RZ_PCGFingerprint::SortAndHashEntries(Upper);
    // SortAndHashEntries sorts the caller's array in place, which is why the order can be read
    // from it afterwards.
    EXPECT_EQ(Lower[0].Name, FString(TEXT("/Game/b")));
    EXPECT_EQ(Upper[0].Name, FString(TEXT("/Game/b")));
    EXPECT_NE(LowerCrc, UpperCrc);
}

// Mixes four kinds of resource in one component to check what each adds to the counts and to the
// lines, including one whose actor no longer exists.
TEST_F(RZ_PCGResourceFingerprintTest, ActorsSplinesComponentsAndOtherResourcesEachGiveTheirEntries)
{
    AActor* Placed = World->SpawnActor<AActor>(AActor::StaticClass(), FActorSpawnParameters{});
    USplineComponent* Spline = NewObject<USplineComponent>(Placed);
    Placed->SetRootComponent(Spline);
    Spline->RegisterComponent();
    Spline->AddSplinePoint(FVector(0.0, 0.0, 0.0), ESplineCoordinateSpace::Local);
    Spline->AddSplinePoint(FVector(1.0, 0.0, 0.0), ESplineCoordinateSpace::Local);
    AActor* Gone = World->SpawnActor<AActor>(AActor::StaticClass(), FActorSpawnParameters{});

    UPCGManagedActors* Actors = NewObject<UPCGManagedActors>(Component);
    Actors->GeneratedActorsArray.Add(Placed);
    Component->AddToManagedResources(Actors);
    UPCGManagedActors* Stale = NewObject<UPCGManagedActors>(Component);
    Stale->GeneratedActorsArray.Add(Gone);
    Component->AddToManagedResources(Stale);
    // Destroyed only after Stale has recorded it, so the resource outlives the actor it placed. It
    // must still count as a resource but add no actor and no line.
    Gone->Destroy();
    UPCGManagedComponent* Added = NewObject<UPCGManagedComponent>(Component);
    Added->GeneratedComponent = NewObject<USceneComponent>(Owner);
    Component->AddToManagedResources(Added);
    Component->AddToManagedResources(NewObject<UPCGManagedResource>(Component));
    CollectGarbage();

    FRZ_PCGResourceFingerprint Fingerprint;
    TArray<FString> Lines;
    ASSERT_TRUE(RZ_PCGFingerprint::ComputeResourceFingerprint(Component, Fingerprint, &Lines));
    // Actors, Stale, Added and the bare resource make four, although only Placed counts as an
    // actor.
    EXPECT_EQ(Fingerprint.NumResources, 4);
    EXPECT_EQ(Fingerprint.NumActors, 1);
    EXPECT_EQ(Fingerprint.NumSplinePoints, 2);
    EXPECT_EQ(Fingerprint.NumInstances, 0);
    // The actor, its two spline points, the added component and the bare resource.
    ASSERT_EQ(Lines.Num(), 5);
    const FString SplineBase = AActor::StaticClass()->GetPathName() + TEXT("#") + USplineComponent::StaticClass()->GetName();
    // The name of a spline point is the actor's class path, '#', the component's class name here,
    // and '/' with the point index. Index 1 sits at x = 1, hence 100.
    EXPECT_EQ(Lines.FilterByPredicate([&](const FString& Line) { return Line.StartsWith(SplineBase + TEXT("/1|100|")); }).Num(), 1);
    // A resource of no more specific kind is entered under the path of its class, so its presence
    // still affects the CRC.
    EXPECT_EQ(Lines.FilterByPredicate([&](const FString& Line) { return Line.StartsWith(UPCGManagedResource::StaticClass()->GetPathName() + TEXT("|")); }).Num(), 1);
}
