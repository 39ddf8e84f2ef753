/*
 * Runs the paint nodes directly, without a graph around them, and checks the scale and rotation
 * helpers of the paint field. The fixture spawns a field with two voxel placements and one
 * static-mesh placement; Run puts a node, a component and input data into a new Context and
 * executes it to the end, after which Output reads the result from that Context. The saved-points
 * node turns voxel placements into world points; the projection filter takes projected points,
 * drops the unacceptable ones and adds the static-mesh placements. The PaintPlacementIndex
 * attribute links a point to its entry in SavedPlacements.
 */
#include "Engine/World.h"
#include "Metadata/PCGMetadata.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGVolume.h"
#include "RZ_PCGPaintField.h"
#include "RZ_PCGPaintNodes.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Both names must match the attributes the nodes write and read; the tests look the values up by
// them.
const FName PaintIndexName(TEXT("PaintPlacementIndex"));
const FName MeshName(TEXT("Mesh"));

// The yaw of 30 degrees and the scale of 1.5 differ from the field's own 90 degrees and 2, so a
// result that missed either transform would show.
FRZ_PCGPaintPlacement MakePlacement(const FVector& Location, const FVector& Normal, bool bStaticMesh, int32 Seed, const TCHAR* Mesh)
{
    FRZ_PCGPaintPlacement Placement;
    Placement.LocalTransform = FTransform(FRotator(0.0, 30.0, 0.0).Quaternion(), Location, FVector(1.5));
    Placement.LocalNormal = Normal;
    Placement.bStaticMeshSurface = bStaticMesh;
    Placement.Seed = Seed;
    Placement.Mesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(Mesh));
    return Placement;
}

// A playing world with a paint field at (1000, 0, 0), turned 90 degrees about Z and scaled 2, that
// holds three saved placements: voxel, static mesh, voxel.
class FPaintNodesTest : public ::testing::Test
{
protected:
    // With this transform local X becomes world Y and local Y becomes world -X, both doubled. The
    // crate at (0, 20, 5) therefore lands at (960, 0, 10), and the third placement at (1000, -60,
    // 0). That third one has the normal (1, 0, 1), which is not of unit length, so normalising is
    // exercised too.
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PaintMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Field = World->SpawnActor<ARZ_PCGPaintField>(ARZ_PCGPaintField::StaticClass(),
                                                       FTransform(FRotator(0.0, 90.0, 0.0).Quaternion(), FVector(1000.0, 0.0, 0.0), FVector(2.0)));
        ASSERT_NE(Field, nullptr);
        Field->bHasSavedPlacements = true;
        Field->SavedPlacements = {MakePlacement(FVector(10, 0, 0), FVector(0, 0, 1), false, 7, TEXT("/Game/Meshes/Rock.Rock")),
                                  MakePlacement(FVector(0, 20, 5), FVector(0, 0, 1), true, 8, TEXT("/Game/Meshes/Crate.Crate")),
                                  MakePlacement(FVector(-30, 0, 0), FVector(1, 0, 1), false, 9, TEXT("/Game/Meshes/Fern.Fern"))};
    }

    void TearDown() override
    {
        // The context was given a component and data that belong to this world, so it goes before
        // the world does.
        Context.reset();
        if (World) World->DestroyWorld(false);
        CollectGarbage();
    }

    // Runs the node to its end for the component; with bSliced every call stops after one item.
    // Answers the calls it took.
    int32 Run(UPCGSettings* Settings, UPCGComponent* Component, const TArray<const UPCGData*>& Inputs, bool bSliced = false)
    {
        // A new context for each run keeps the outputs and the cancel flag of an earlier run out
        // of the next check.
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        Context->SourceComponent = Component;
        Context->Clock = [] { return 0.0; };
        // The clock stands still at 0, so timing never depends on the machine: an end time of 0
        // has already been reached at the first look, while 1e30 is never reached.
        Context->EndTime = bSliced ? 0.0 : 1e30;
        for (const UPCGData* Input : Inputs) Context->InputData.Add(Input, FName(TEXT("In")));
        int32 Calls = 0;
        while (Calls < 100 && !Settings->GetElement()->Execute(Context.get())) ++Calls;
        // The loop counts the unfinished calls, and the finishing one is added here: a node done
        // at once gives 1. The limit of 100 keeps a node that never finishes from hanging the
        // test; it would give 101.
        return Calls + 1;
    }

    // The single output point data on "Out", or null when the node wrote nothing.
    const UPCGPointData* Output() const
    {
        // Items on other pins would make the two counts differ and fail the check. Null also comes
        // back for several items, or for a single one that is not point data.
        const TArray<FPCGTaggedData> Items = Context->OutputData.GetInputsByPin(FName(TEXT("Out")));
        EXPECT_EQ(Items.Num(), Context->OutputData.TaggedData.Num());
        return Items.Num() == 1 ? Cast<UPCGPointData>(Items[0].Data) : nullptr;
    }

    template <typename T>
    T* Settings()
    {
        // The field is the outer of the settings. They are not rooted, which suffices because the
        // fixture itself collects garbage only in TearDown.
        T* Object = NewObject<T>(Field);
        return Object;
    }

    // Projected points as the terrain would give them: one per entry of (placement index, location,
    // up axis, density).
    struct FProjected
    {
        // Position in SavedPlacements; -1 is the attribute's default and means no placement.
        int32 Index;
        FVector Location;
        FVector Up;
        // Entries that leave the density out count as full hits; the filter test sets 0 to have a
        // point dropped.
        float Density = 1.0f;
    };
    // Builds filter input with both attributes declared, even for an empty list. The index
    // attribute is what the filter requires, so a result with no points is still accepted.
    UPCGPointData* MakeProjected(const TArray<FProjected>& Entries)
    {
        UPCGPointData* Data = NewObject<UPCGPointData>(Field);
        UPCGMetadata* Metadata = Data->MutableMetadata();
        // Declared but never set on a point, so the mesh of each projected point stays at the
        // empty default.
        Metadata->CreateAttribute<FSoftObjectPath>(MeshName, FSoftObjectPath());
        auto* Index = Metadata->CreateAttribute<int32>(PaintIndexName, -1);
        TArray<FPCGPoint> Points;
        for (const FProjected& Entry : Entries)
        {
            FPCGPoint& Point = Points.AddDefaulted_GetRef();
            Point.Transform = FTransform(RZPCGPaint::RotationFromZAxis(Entry.Up), Entry.Location);
            Point.Density = Entry.Density;
            // The point needs a metadata entry of its own before a value can be set; the index is
            // stored under that entry and not in the point.
            Point.MetadataEntry = Metadata->AddEntry();
            Index->SetValue(Point.MetadataEntry, Entry.Index);
        }
        Data->SetPoints(Points);
        return Data;
    }

    UWorld* World = nullptr;
    ARZ_PCGPaintField* Field = nullptr;
    TUniquePtr<FPCGContext> Context;
};

// Equal components are not enough, as zero and -1 are refused. A difference of 2e-8 is refused
// too; it would vanish in single precision, so the comparison has to be made in double.
TEST(PaintField, UsableScaleIsPositiveAndUniform)
{
    struct FCase
    {
        FVector Scale;
        bool bUsable;
    };
    const FCase Cases[] = {{FVector(1, 1, 1), true},         {FVector(2, 2, 2), true}, {FVector(1, 2, 1), false},
                           {FVector(1, 1, 1 + 2e-8), false}, {FVector(0, 0, 0), false}, {FVector(-1, -1, -1), false}};
    for (const FCase& Case : Cases) EXPECT_EQ(ARZ_PCGPaintField::IsUsableScale(Case.Scale), Case.bUsable) << Case.Scale.X << " " << Case.Scale.Y << " " << Case.Scale.Z;
}

// The directions include the two awkward ones, along Z itself and straight against it, where the
// cross product with Z is zero and gives no turning axis. Others are longer than 1: (0, 0, 5) must
// give the same axis as (0, 0, 1).
TEST(PaintField, RotationFromZAxisPointsItsZAxisAlongTheDirection)
{
    for (const FVector& Direction : {FVector(0, 0, 1), FVector(0, 0, -1), FVector(1, 0, 0), FVector(0.3, -0.4, 0.866), FVector(0, 0, 5), FVector(-2, 1, -1)})
    {
        const FQuat Rotation = RZPCGPaint::RotationFromZAxis(Direction);
        const FVector Z = Rotation.RotateVector(FVector(0, 0, 1));
        const FVector Expected = Direction / Direction.Size();
        EXPECT_NEAR(Z.X, Expected.X, 1e-9) << Direction.X << " " << Direction.Y << " " << Direction.Z;
        EXPECT_NEAR(Z.Y, Expected.Y, 1e-9);
        EXPECT_NEAR(Z.Z, Expected.Z, 1e-9);
        EXPECT_TRUE(Rotation.IsNormalized());
    }
}

TEST_F(FPaintNodesTest, SavedPointsAreTheVoxelPlacementsInTheWorld)
{
    URZ_PCGPaintSavedPoints* Node = Settings<URZ_PCGPaintSavedPoints>();
    EXPECT_EQ(Run(Node, Field->PCGComponent, {}), 1);
    const UPCGPointData* Whole = Output();
    ASSERT_NE(Whole, nullptr);
    // Two of the three placements: the crate at index 1 is a static-mesh one and is left to the
    // filter.
    ASSERT_EQ(Whole->GetNumPoints(), 2);
    const UPCGMetadata* Metadata = Whole->ConstMetadata();
    // Maps the output position to the saved position; the second point belongs to placement 2, and
    // its index attribute must say so.
    const int32 Placements[] = {0, 2};
    for (int32 Index = 0; Index < 2; ++Index)
    {
        const FPCGPoint& Point = Whole->GetPoints()[Index];
        const FRZ_PCGPaintPlacement& Placement = Field->SavedPlacements[Placements[Index]];
        EXPECT_TRUE(Point.Transform.GetLocation().Equals(Field->ComposePlacement(Placement).GetLocation(), 1e-9)) << Index;
        // The placement's 1.5 times the field's 2.
        EXPECT_TRUE(Point.Transform.GetScale3D().Equals(FVector(3.0), 1e-9)) << Index;
        // The points are turned to the surface normal, not to the saved rotation; the filter puts
        // that one back later. The normal is divided by its length because the rotated axis is a
        // unit vector.
        const FVector Normal = Field->PlacementWorldNormal(Placement);
        EXPECT_TRUE(Point.Transform.GetRotation().RotateVector(FVector(0, 0, 1)).Equals(Normal / Normal.Size(), 1e-9)) << Index;
        EXPECT_EQ(Point.Seed, Placement.Seed);
        EXPECT_EQ(Point.Density, 1.0f);
        EXPECT_EQ(Metadata->GetConstTypedAttribute<int32>(PaintIndexName)->GetValueFromItemKey(Point.MetadataEntry), Placements[Index]);
        EXPECT_EQ(Metadata->GetConstTypedAttribute<FSoftObjectPath>(MeshName)->GetValueFromItemKey(Point.MetadataEntry), Placement.Mesh.ToSoftObjectPath());
    }
    // The first placement: 10 along the field's local X, which the field turns to world Y and doubles.
    EXPECT_TRUE(Whole->GetPoints()[0].Transform.GetLocation().Equals(FVector(1000.0, 20.0, 0.0), 1e-9));

    // In slices: one placement per call, then a call that finds nothing left; the same points.
    EXPECT_EQ(Run(Node, Field->PCGComponent, {}, /*bSliced=*/true), 4);
    // Whole is still read below although the second run replaced Context: it is a UObject and
    // lasts until garbage is collected.
    const UPCGPointData* Sliced = Output();
    ASSERT_NE(Sliced, nullptr);
    ASSERT_EQ(Sliced->GetNumPoints(), 2);
    for (int32 Index = 0; Index < 2; ++Index)
        EXPECT_TRUE(Sliced->GetPoints()[Index].Transform.Equals(Whole->GetPoints()[Index].Transform, 1e-12)) << Index;
}

// Sends all cases through the filter in one input, then checks that the kept points come out in
// input order with the projected location but the saved rotation and scale. Distance and turn are
// measured against the saved placement, here one whose world normal points straight up.
TEST_F(FPaintNodesTest, ProjectionFilterKeepsNearPointsWithTheSavedRotationAndAddsStaticPlacements)
{
    const FTransform First = Field->ComposePlacement(Field->SavedPlacements[0]);
    const FVector Saved = First.GetLocation();
    // One degree to either side of the allowed turn: 59 is kept and 61 is dropped, which avoids
    // testing the limit itself, where rounding would decide.
    const double Tilt59 = FMath::DegreesToRadians(59.0);
    const double Tilt61 = FMath::DegreesToRadians(61.0);
    // Comparisons with NaN are false, so a bare "farther than the limit" test would let such a
    // point through; the filter has to reject it on its own account.
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    struct FCase
    {
        const char* Name;
        FProjected Point;
        bool bKept;
    };
    // The distance limit includes its end: a move of 100 is kept and one of 100.5 dropped. The
    // units are world units, not multiplied by the field's scale of 2. With three placements the
    // valid indices are 0 to 2, so -1 and 3 fall just outside. The last case shows that a point
    // carrying a static-mesh placement's index is kept like the others.
    const FCase Cases[] = {
        {"moved down onto the terrain", {0, Saved - FVector(0, 0, 60), FVector(0, 0, 1)}, true},
        {"moved exactly the largest distance", {0, Saved + FVector(0, 0, 100), FVector(0, 0, 1)}, true},
        {"moved too far", {0, Saved - FVector(0, 0, 100.5), FVector(0, 0, 1)}, false},
        {"turned 59 degrees", {0, Saved, FVector(std::sin(Tilt59), 0, std::cos(Tilt59))}, true},
        {"turned 61 degrees", {0, Saved, FVector(std::sin(Tilt61), 0, std::cos(Tilt61))}, false},
        {"density 0", {0, Saved, FVector(0, 0, 1), 0.0f}, false},
        {"a location that is not finite", {0, FVector(Nan, 0, 0), FVector(0, 0, 1)}, false},
        {"no placement index", {-1, Saved, FVector(0, 0, 1)}, false},
        {"an index past the placements", {3, Saved, FVector(0, 0, 1)}, false},
        {"a static-mesh placement's index", {1, Field->ComposePlacement(Field->SavedPlacements[1]).GetLocation(), FVector(0, 0, 1)}, true},
    };
    TArray<FProjected> Entries;
    for (const FCase& Case : Cases) Entries.Add(Case.Point);
    URZ_PCGPaintProjectionFilter* Node = Settings<URZ_PCGPaintProjectionFilter>();
    Run(Node, Field->PCGComponent, {MakeProjected(Entries)});
    const UPCGPointData* Result = Output();
    ASSERT_NE(Result, nullptr);

    int32 Expected = 0;
    // Four cases are kept, so the output has five points with the crate.
    for (const FCase& Case : Cases) Expected += Case.bKept ? 1 : 0;
    ASSERT_EQ(Result->GetNumPoints(), Expected + 1) << "the kept points, then the one static-mesh placement";
    const UPCGMetadata* Metadata = Result->ConstMetadata();
    int32 Next = 0;
    for (const FCase& Case : Cases)
    {
        if (!Case.bKept) continue;
        // Next advances for kept cases only, which keeps the output in step with the table as
        // dropped cases are skipped.
        const FPCGPoint& Point = Result->GetPoints()[Next++];
        EXPECT_EQ(Point.Transform.GetLocation(), Case.Point.Location) << Case.Name;
        const FTransform SavedTransform = Field->ComposePlacement(Field->SavedPlacements[Case.Point.Index]);
        EXPECT_TRUE(Point.Transform.GetRotation().Equals(SavedTransform.GetRotation(), 1e-12)) << Case.Name;
        EXPECT_EQ(Point.Transform.GetScale3D(), SavedTransform.GetScale3D()) << Case.Name;
    }
    // Static-mesh placements follow the projected points, so the single one here is the last. It
    // comes from the saved placement unchanged, since it needs no terrain.
    const FPCGPoint& Restored = Result->GetPoints().Last();
    const FTransform Crate = Field->ComposePlacement(Field->SavedPlacements[1]);
    EXPECT_TRUE(Restored.Transform.Equals(Crate, 1e-12));
    EXPECT_EQ(Restored.Seed, 8);
    // A restored placement keeps the attribute's default; its mesh, in contrast, is written for
    // it.
    EXPECT_EQ(Metadata->GetConstTypedAttribute<int32>(PaintIndexName)->GetValueFromItemKey(Restored.MetadataEntry), -1);
    EXPECT_EQ(Metadata->GetConstTypedAttribute<FSoftObjectPath>(MeshName)->GetValueFromItemKey(Restored.MetadataEntry),
              FSoftObjectPath(TEXT("/Game/Meshes/Crate.Crate")));
    // The count covers the four points kept from the input, whatever their index refers to; the
    // crate added at the end is counted separately.
    EXPECT_EQ(Field->VoxelReprojectedCount, Expected);
    EXPECT_EQ(Field->StaticMeshRetainedCount, 1);

    // Sliced, the same result and counts.
    const int32 Calls = Run(Node, Field->PCGComponent, {MakeProjected(Entries)}, /*bSliced=*/true);
    // One item per call and ten input points mean that ten calls cannot be enough.
    EXPECT_GT(Calls, 10);
    ASSERT_NE(Output(), nullptr);
    EXPECT_EQ(Output()->GetNumPoints(), Expected + 1);
    // Still 4 and not 8: a new run sets the count instead of adding to the last one.
    EXPECT_EQ(Field->VoxelReprojectedCount, Expected);
}

TEST_F(FPaintNodesTest, StaticOnlyFieldRestoresEveryPlacement)
{
    for (FRZ_PCGPaintPlacement& Placement : Field->SavedPlacements) Placement.bStaticMeshSurface = true;
    Run(Settings<URZ_PCGPaintSavedPoints>(), Field->PCGComponent, {});
    ASSERT_NE(Output(), nullptr);
    // With no voxel placement the node still writes point data, with no points in it. That differs
    // from a stopped branch, which has no output at all.
    EXPECT_EQ(Output()->GetNumPoints(), 0);
    // Stands for the projection of nothing: no points, but the index attribute is declared, so the
    // filter goes on to the static-mesh placements.
    UPCGPointData* Empty = MakeProjected({});
    Run(Settings<URZ_PCGPaintProjectionFilter>(), Field->PCGComponent, {Empty});
    ASSERT_NE(Output(), nullptr);
    ASSERT_EQ(Output()->GetNumPoints(), 3);
    // The restored points follow the order of SavedPlacements, so one index serves both.
    for (int32 Index = 0; Index < 3; ++Index)
        EXPECT_TRUE(Output()->GetPoints()[Index].Transform.Equals(Field->ComposePlacement(Field->SavedPlacements[Index]), 1e-12)) << Index;
    EXPECT_EQ(Field->VoxelReprojectedCount, 0);
    EXPECT_EQ(Field->StaticMeshRetainedCount, 3);
}

// A node that cannot work finishes on its first call, writes no data and sets bCancelExecution.
// The sampler does so even for a usable field with placements saved.
TEST_F(FPaintNodesTest, NodesStopTheirBranchWithoutAUsableField)
{
    // This actor has a PCG component too, but it is not a paint field.
    APCGVolume* Volume = World->SpawnActor<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector::ZeroVector));
    UPCGPointData* Projected = MakeProjected({{0, FVector::ZeroVector, FVector(0, 0, 1)}});
    // One point, but no PaintPlacementIndex attribute, so nothing ties it to a placement.
    UPCGPointData* Unindexed = NewObject<UPCGPointData>(Field);
    Unindexed->SetPoints({FPCGPoint()});
    struct FCase
    {
        const char* Name;
        UPCGSettings* Node;
        UPCGComponent* Component;
        TArray<const UPCGData*> Inputs;
        TFunction<void()> Prepare;
    };
    const FCase Cases[] = {
        {"sampler", Settings<URZ_PCGPaintSampler>(), Field->PCGComponent, {}, [] {}},
        {"saved points, not a paint field", Settings<URZ_PCGPaintSavedPoints>(), Volume->GetPCGComponent(), {}, [] {}},
        {"saved points, nothing saved", Settings<URZ_PCGPaintSavedPoints>(), Field->PCGComponent, {}, [this] { Field->bHasSavedPlacements = false; }},
        {"saved points, uneven scale", Settings<URZ_PCGPaintSavedPoints>(), Field->PCGComponent, {}, [this] { Field->SetActorScale3D(FVector(1, 2, 1)); }},
        {"filter, not a paint field", Settings<URZ_PCGPaintProjectionFilter>(), Volume->GetPCGComponent(), {Projected}, [] {}},
        {"filter, no input", Settings<URZ_PCGPaintProjectionFilter>(), Field->PCGComponent, {}, [] {}},
        {"filter, two inputs", Settings<URZ_PCGPaintProjectionFilter>(), Field->PCGComponent, {Projected, Projected}, [] {}},
        {"filter, no placement index", Settings<URZ_PCGPaintProjectionFilter>(), Field->PCGComponent, {Unindexed}, [] {}},
    };
    for (const FCase& Case : Cases)
    {
        Case.Prepare();
        // No real count is negative, so finding -5 afterwards proves that the node did not touch
        // the field's result.
        Field->VoxelReprojectedCount = -5;
        EXPECT_EQ(Run(Case.Node, Case.Component, Case.Inputs), 1) << Case.Name;
        EXPECT_TRUE(Context->OutputData.TaggedData.IsEmpty()) << Case.Name;
        EXPECT_TRUE(Context->OutputData.bCancelExecution) << Case.Name;
        EXPECT_EQ(Field->VoxelReprojectedCount, -5) << Case.Name;
    }
}
}

namespace
{
// Graphs refer to pins and attributes by name and type, so changing one of these would break the
// connections and lookups of graphs that use them.
TEST_F(FPaintNodesTest, PinsAndAttributesAreTheOnesGraphsUse)
{
    struct FPins
    {
        const char* Name;
        UPCGSettings* Node;
        bool bHasInput;
    };
    const FPins Nodes[] = {
        {"sampler", Settings<URZ_PCGPaintSampler>(), false},
        {"saved points", Settings<URZ_PCGPaintSavedPoints>(), false},
        {"projection filter", Settings<URZ_PCGPaintProjectionFilter>(), true},
    };
    for (const FPins& Pins : Nodes)
    {
        const TArray<FPCGPinProperties> Inputs = Pins.Node->InputPinProperties();
        // Asserted rather than expected, because the first element is read next.
        ASSERT_EQ(Inputs.Num(), Pins.bHasInput ? 1 : 0) << Pins.Name;
        if (Pins.bHasInput)
        {
            EXPECT_EQ(Inputs[0].Label, FName(TEXT("In"))) << Pins.Name;
            EXPECT_EQ(Inputs[0].AllowedTypes, EPCGDataType::Point) << Pins.Name;
            EXPECT_TRUE(Inputs[0].IsRequiredPin()) << Pins.Name;
        }
        const TArray<FPCGPinProperties> Outputs = Pins.Node->OutputPinProperties();
        ASSERT_EQ(Outputs.Num(), 1) << Pins.Name;
        EXPECT_EQ(Outputs[0].Label, FName(TEXT("Out"))) << Pins.Name;
        EXPECT_EQ(Outputs[0].AllowedTypes, EPCGDataType::Point) << Pins.Name;
    }

    // Saved points: "Mesh" a soft path (empty by default), "PaintPlacementIndex" an int32 (-1).
    Run(Settings<URZ_PCGPaintSavedPoints>(), Field->PCGComponent, {});
    ASSERT_NE(Output(), nullptr);
    const UPCGMetadata* Saved = Output()->ConstMetadata();
    ASSERT_NE(Saved->GetConstTypedAttribute<FSoftObjectPath>(MeshName), nullptr);
    EXPECT_TRUE(Saved->GetConstTypedAttribute<FSoftObjectPath>(MeshName)->GetDefaultValue().IsNull());
    ASSERT_NE(Saved->GetConstTypedAttribute<int32>(PaintIndexName), nullptr);
    EXPECT_EQ(Saved->GetConstTypedAttribute<int32>(PaintIndexName)->GetDefaultValue(), -1);

    // The filter reads the index only as an int32, and its output inherits the input's attributes.
    UPCGPointData* FloatIndex = NewObject<UPCGPointData>(Field);
    // The right name with the wrong type: the filter treats it like a missing index and stops
    // instead of converting the value.
    FloatIndex->MutableMetadata()->CreateAttribute<float>(PaintIndexName, 0.0f);
    FloatIndex->SetPoints({FPCGPoint()});
    Run(Settings<URZ_PCGPaintProjectionFilter>(), Field->PCGComponent, {FloatIndex});
    EXPECT_TRUE(Context->OutputData.TaggedData.IsEmpty());
    EXPECT_TRUE(Context->OutputData.bCancelExecution);

    const FVector First = Field->ComposePlacement(Field->SavedPlacements[0]).GetLocation();
    // Placed exactly at its saved location and upright, so neither the distance nor the turn can
    // drop it.
    UPCGPointData* Projected = MakeProjected({{0, First, FVector(0, 0, 1)}});
    UPCGMetadata* Metadata = Projected->MutableMetadata();
    Metadata->DeleteAttribute(MeshName);
    // The value 3 differs from the default 0, so finding it in the output shows that the point's
    // own entry was inherited and not just the attribute.
    Metadata->CreateAttribute<int32>(FName(TEXT("Variant")), 0)->SetValue(Projected->GetPoints()[0].MetadataEntry, 3);
    Run(Settings<URZ_PCGPaintProjectionFilter>(), Field->PCGComponent, {Projected});
    ASSERT_NE(Output(), nullptr);
    EXPECT_FALSE(Context->OutputData.bCancelExecution);
    // The kept point first, then the restored crate.
    ASSERT_EQ(Output()->GetNumPoints(), 2);
    const UPCGMetadata* Filtered = Output()->ConstMetadata();
    ASSERT_NE(Filtered->GetConstTypedAttribute<int32>(FName(TEXT("Variant"))), nullptr);
    EXPECT_EQ(Filtered->GetConstTypedAttribute<int32>(FName(TEXT("Variant")))->GetValueFromItemKey(Output()->GetPoints()[0].MetadataEntry), 3);
    // 0 is a real index here, distinct from the default of -1, so the kept point still leads back
    // to its placement.
    EXPECT_EQ(Filtered->GetConstTypedAttribute<int32>(PaintIndexName)->GetValueFromItemKey(Output()->GetPoints()[0].MetadataEntry), 0);
    // The restored static-mesh placement carries its mesh though the input had no "Mesh".
    ASSERT_NE(Filtered->GetConstTypedAttribute<FSoftObjectPath>(MeshName), nullptr);
    EXPECT_EQ(Filtered->GetConstTypedAttribute<FSoftObjectPath>(MeshName)->GetValueFromItemKey(Output()->GetPoints()[1].MetadataEntry),
              FSoftObjectPath(TEXT("/Game/Meshes/Crate.Crate")));
}
}
