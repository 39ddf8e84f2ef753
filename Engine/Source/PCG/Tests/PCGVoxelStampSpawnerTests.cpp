/*
 * Executes the voxel stamp spawner element on hand-made points and checks the stamps it adds to an
 * actor's instanced stamp component. The target is the actor that carries the settings' tag or,
 * without a tag, the generating volume itself. Run passes the inputs through the element with the
 * volume's component as the source, and StampsOf and Override then read the placed stamps and
 * their parameter overrides from the target. Stamp transforms are relative to the target
 * component, while the points are in world space, so targets are moved and turned to tell the two
 * apart. Cleaning up the volume's component must take the placed stamps out again.
 */
#include "Elements/PCGVoxelStampSpawner.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGManagedResource.h"
#include "PCGTestFixture.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"
#include "VoxelAssets.h"
#include "VoxelStampComponent.h"

#include <gtest/gtest.h>

namespace
{
const FName TargetTag(TEXT("StampTarget"));
// Names the object that SetUp creates as Biome; package and object name must match there for the
// path to resolve.
const TCHAR* const MetadataPath = TEXT("/Game/Tests/VM_StampBiome.VM_StampBiome");

class FPCGVoxelStampSpawnerTest : public FPCGWorldFixture
{
protected:
    void SetUp() override
    {
        FPCGWorldFixture::SetUp();
        // Off the origin, so that the test in which the volume is its own target can tell world
        // from relative places.
        Volume = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(-3000.0, 0.0, 0.0));
        Settings = NewObject<UPCGVoxelStampSpawnerSettings>(World);
        Settings->TargetActorTag = TargetTag;
        // Made in memory under MetadataPath, so loading the path from a point's row gives this
        // very object.
        Biome = NewObject<UVoxelFloatMetadata>(CreatePackage(TEXT("/Game/Tests/VM_StampBiome")), FName(TEXT("VM_StampBiome")));
    }

    // An actor at Location, tagged as given, with an instanced stamp component when asked.
    AActor* SpawnTarget(const FVector& Location, FName Tag, bool bWithStamps = true)
    {
        // The quarter turn makes a stamp's relative location differ from its world location by
        // more than a shift.
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(FRotator(0.0, 90.0, 0.0), Location));
        Actor->Tags.Add(Tag);
        if (bWithStamps)
        {
            UVoxelInstancedStampComponent* Stamps = NewObject<UVoxelInstancedStampComponent>(Actor);
            Actor->SetRootComponent(Stamps);
            // The new root component starts with its own default transform, so the actor's place
            // and turn are given to it again.
            Stamps->SetWorldTransform(FTransform(FRotator(0.0, 90.0, 0.0), Location));
            // Comes after the transform is set, so the component is registered where it belongs.
            Stamps->RegisterComponent();
        }
        return Actor;
    }

    // Two points with a row each (biome, sizes, noise of several attribute types, a name that
    // overrides nothing) and a third without a row.
    UPCGPointData* MakeStampPoints() const
    {
        UPCGPointData* Data = NewObject<UPCGPointData>(World);
        UPCGMetadata* Metadata = Data->MutableMetadata();
        auto* Path = Metadata->CreateAttribute<FSoftObjectPath>(FName(TEXT("MicrobiomeMetadata")), FSoftObjectPath());
        // The defaults matter: they are what the third point, which has no row, hands to its
        // stamp.
        auto* SizeX = Metadata->CreateAttribute<float>(FName(TEXT("SizeX")), 10000.0f);
        auto* SizeY = Metadata->CreateAttribute<float>(FName(TEXT("SizeY")), 10000.0f);
        // Double and int32 stand next to float here to show that number types other than float
        // become float parameters too.
        auto* Amplitude = Metadata->CreateAttribute<double>(FName(TEXT("NoiseAmplitude")), 1000.0);
        auto* Scale = Metadata->CreateAttribute<int32>(FName(TEXT("NoiseFeatureScale")), 2000);
        auto* Label = Metadata->CreateAttribute<FName>(FName(TEXT("Label")), NAME_None);
        TArray<FPCGPoint>& Points = Data->GetMutablePoints();
        for (int32 Index = 0; Index < 3; ++Index)
        {
            FPCGPoint& Point = Points.AddDefaulted_GetRef();
            // Location and yaw both change with the index: point 1 stands at (500, 200, 50) turned
            // by 30 degrees, point 2 at (1000, 200, 50) turned by 60.
            Point.Transform = FTransform(FRotator(0.0, 30.0 * Index, 0.0), FVector(500.0 * Index, 200.0, 50.0));
            // The point is already placed, so it still becomes a stamp; it merely has no values of
            // its own.
            if (Index == 2) continue;
            Point.MetadataEntry = Metadata->AddEntry();
            Path->SetValue(Point.MetadataEntry, FSoftObjectPath(MetadataPath));
            // Adding the index gives the two rows different sizes, so a stamp that took the other
            // point's row would show.
            SizeX->SetValue(Point.MetadataEntry, 6000.0f + Index);
            SizeY->SetValue(Point.MetadataEntry, 7000.0f + Index);
            Amplitude->SetValue(Point.MetadataEntry, 800.5);
            Scale->SetValue(Point.MetadataEntry, 2500 + Index);
            Label->SetValue(Point.MetadataEntry, FName(TEXT("Forest")));
        }
        return Data;
    }

    // Puts the inputs on the default input pin, in order. It takes plain UPCGData so that a test
    // can also pass something that is not points.
    FPCGDataCollection Run(std::initializer_list<const UPCGData*> Inputs)
    {
        FPCGContext Context;
        for (const UPCGData* Input : Inputs) Context.InputData.Add(Input, PCGPinConstants::DefaultInputLabel());
        Context.SourceComponent = Volume->GetPCGComponent();
        Context.Settings = Settings;
        // Failing inputs also have to finish in one call; errors are read from the log, not from
        // this result.
        EXPECT_TRUE(Settings->GetElement()->Execute(&Context));
        return Context.OutputData;
    }

    static TArray<TSharedPtr<FVoxelStamp>> StampsOf(const AActor* Actor)
    {
        TArray<TSharedPtr<FVoxelStamp>> Stamps;
        const UVoxelInstancedStampComponent* Component = Actor->FindComponentByClass<UVoxelInstancedStampComponent>();
        // The component test inside the condition makes an actor without stamps answer with an
        // empty list.
        for (int32 Index = 0; Component && Index < Component->GetNumStamps(); ++Index) Stamps.Add(Component->GetStamp(Index));
        return Stamps;
    }

    static const FVoxelPinValue* Override(const FVoxelStamp& Stamp, const TCHAR* Name)
    {
        // The cast is unchecked and holds only for height graph stamps. Null means that the stamp
        // has no override of this name.
        return static_cast<const FVoxelHeightGraphStamp&>(Stamp).ParameterOverrides.Find(FName(Name));
    }

    APCGVolume* Volume = nullptr;
    UPCGVoxelStampSpawnerSettings* Settings = nullptr;
    UVoxelFloatMetadata* Biome = nullptr;
};
}

TEST_F(FPCGVoxelStampSpawnerTest, EveryPointBecomesAHeightGraphStampWithItsRowAsOverrides)
{
    // A decoy with a full stamp component but another tag, spawned first so that taking the first
    // actor found would fail.
    SpawnTarget(FVector(100.0, 0.0, 0.0), FName(TEXT("Elsewhere")));
    const AActor* Target = SpawnTarget(FVector(1000.0, -400.0, 0.0), TargetTag);
    Settings->Height = 0.0f;
    Settings->Radius = 4000.0f;
    Settings->BlendMode = EVoxelBlendMode::Max;
    const UPCGPointData* Points = MakeStampPoints();
    const FPCGDataCollection Output = Run({Points});

    const TArray<TSharedPtr<FVoxelStamp>> Stamps = StampsOf(Target);
    ASSERT_EQ(Stamps.Num(), 3) << "one stamp per point, in the component of the tagged actor";
    // SpawnTarget made the stamp component the root, so this is the transform that the stamps are
    // relative to.
    const FTransform ComponentTransform = Target->GetRootComponent()->GetComponentTransform();
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // Fatal, because the stamp is dereferenced right after.
        ASSERT_TRUE(Stamps[Index]) << Index;
        const FVoxelStamp& Stamp = *Stamps[Index];
        EXPECT_STREQ(Stamp.GetTypeName(), TEXT("FVoxelHeightGraphStamp"));
        // The stamp stands where its point stands once the component places it.
        const FTransform World = Stamp.Transform * ComponentTransform;
        const FPCGPoint& Point = Points->GetPoints()[Index];
        // Point 0 at (0, 200, 50) seen from a target at (1000, -400, 0) turned by 90 degrees gives
        // a relative location of (600, 1000, 50). Turned back and shifted, that is the point's
        // place again; the tolerance allows for the rotation's rounding.
        EXPECT_TRUE(World.GetLocation().Equals(Point.Transform.GetLocation(), 1e-6)) << Index << ": " << *World.GetLocation().ToString();
        EXPECT_NEAR(World.Rotator().Yaw, Point.Transform.Rotator().Yaw, 1e-6) << Index;
        const auto& Graph = static_cast<const FVoxelHeightGraphStamp&>(Stamp);
        EXPECT_EQ(Graph.Height, 0.0f);
        EXPECT_EQ(Graph.Radius, 4000.0f);
        EXPECT_EQ(Graph.BlendMode, EVoxelBlendMode::Max);
    }

    // Rows: every attribute a parameter can hold, under its own name; the name overrides nothing.
    struct FExpected
    {
        const TCHAR* Name;
        float Point0;
        float Point1;
        // Expected for the point without a row: the default of the attribute.
        float NoRow;
    };
    // The values are exactly representable as float, 800.5 included, so they can be compared
    // without a tolerance.
    const FExpected Numbers[] = {
        {TEXT("SizeX"), 6000.0f, 6001.0f, 10000.0f},
        {TEXT("SizeY"), 7000.0f, 7001.0f, 10000.0f},
        {TEXT("NoiseAmplitude"), 800.5f, 800.5f, 1000.0f},
        {TEXT("NoiseFeatureScale"), 2500.0f, 2501.0f, 2000.0f},
    };
    for (const FExpected& Number : Numbers)
    {
        const float Wanted[] = {Number.Point0, Number.Point1, Number.NoRow};
        for (int32 Index = 0; Index < 3; ++Index)
        {
            const FVoxelPinValue* Value = Override(*Stamps[Index], Number.Name);
            // Also fatal for the third point: a missing row still has to give an override, filled
            // from the default.
            ASSERT_NE(Value, nullptr) << Number.Name << " of point " << Index;
            EXPECT_FALSE(Value->IsObject()) << Number.Name;
            EXPECT_EQ(Value->Float, Wanted[Index]) << Number.Name << " of point " << Index;
        }
    }
    for (int32 Index = 0; Index < 2; ++Index)
    {
        const FVoxelPinValue* Metadata = Override(*Stamps[Index], TEXT("MicrobiomeMetadata"));
        ASSERT_NE(Metadata, nullptr) << Index;
        EXPECT_TRUE(Metadata->IsObject());
        // Compares the object itself, so the path has to be resolved to the asset and not kept as
        // text.
        EXPECT_EQ(Metadata->Object.Get(), Biome) << "the path's object, loaded";
        // A name attribute can't be held by a parameter, so it is left out instead of being turned
        // into a number or an object.
        EXPECT_EQ(Override(*Stamps[Index], TEXT("Label")), nullptr);
    }
    EXPECT_EQ(Override(*Stamps[2], TEXT("MicrobiomeMetadata")), nullptr) << "an empty path overrides nothing";

    ASSERT_EQ(Output.TaggedData.Num(), 1);
    EXPECT_EQ(Output.TaggedData[0].Data, Points) << "the points pass on unchanged";
    EXPECT_EQ(Output.TaggedData[0].Pin, PCGPinConstants::DefaultOutputLabel());
}

TEST_F(FPCGVoxelStampSpawnerTest, CleaningUpTakesOutExactlyTheStampsPlaced)
{
    const AActor* Target = SpawnTarget(FVector::ZeroVector, TargetTag);
    UVoxelInstancedStampComponent* Component = Target->FindComponentByClass<UVoxelInstancedStampComponent>();
    // One stamp goes in before the run and one after it, so the spawner's three lie in the middle;
    // removing by position from either end would take a wrong one.
    const TSharedPtr<FVoxelStamp> Own = MakeShared<FVoxelHeightGraphStamp>();
    Component->AddStamp(Own);
    Run({MakeStampPoints()});
    const TSharedPtr<FVoxelStamp> Later = MakeShared<FVoxelHeightGraphStamp>();
    Component->AddStamp(Later);
    // One own stamp, three from the points and one added later.
    ASSERT_EQ(Component->GetNumStamps(), 5);

    Volume->GetPCGComponent()->Cleanup();
    EXPECT_TRUE(Volume->GetPCGComponent()->GetManagedResources().IsEmpty());
    // Shared pointers compare by address, so these must be the same two stamps, not equal ones.
    EXPECT_EQ(StampsOf(Target), (TArray<TSharedPtr<FVoxelStamp>>{Own, Later})) << "stamps placed otherwise stay, in their order";

    // Generating again after a clean-up places the points once, not twice.
    Run({MakeStampPoints()});
    // The two foreign stamps plus three new ones. Leftovers of the first run would give eight.
    EXPECT_EQ(Component->GetNumStamps(), 5);
}

TEST_F(FPCGVoxelStampSpawnerTest, WithoutATagTheGeneratingActorIsTheTarget)
{
    UVoxelInstancedStampComponent* Stamps = NewObject<UVoxelInstancedStampComponent>(Volume);
    // Keeping the relative transform leaves the component exactly at the volume's root, so the
    // volume's location alone decides the relative places below.
    Stamps->AttachToComponent(Volume->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
    Stamps->RegisterComponent();
    Settings->TargetActorTag = NAME_None;
    Run({MakeStampPoints()});
    ASSERT_EQ(Stamps->GetNumStamps(), 3);
    // The volume stands at X = -3000: the first point (X = 0) is 3000 in front of it.
    EXPECT_TRUE(Stamps->GetStamp(0)->Transform.GetLocation().Equals(FVector(3000.0, 200.0, 50.0), 1e-6));
}

TEST_F(FPCGVoxelStampSpawnerTest, NoTargetOrBadInputPlacesNothingAndIsReported)
{
    // One way to fail, described by which parts of a good setup are there; bTargetHasStamps counts
    // only when bTarget is set.
    struct FCase
    {
        const char* What;
        bool bTarget;
        bool bTargetHasStamps;
        bool bParamInput;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {"no actor carries the tag", false, false, false, TEXT("No actor tagged 'StampTarget' to place voxel stamps in")},
        {"the tagged actor has no stamp component", true, false, false, TEXT("has no voxel instanced stamp component")},
        {"an attribute set instead of points", true, true, true, TEXT("Invalid input data")},
    };
    for (const FCase& Case : Cases)
    {
        AActor* Target = Case.bTarget ? SpawnTarget(FVector::ZeroVector, TargetTag, Case.bTargetHasStamps) : nullptr;
        FLogCapture Capture;
        // The cast gives both branches of the conditional a common type; the attribute set is
        // valid PCG data, just not points.
        const UPCGData* Input = Case.bParamInput ? static_cast<const UPCGData*>(NewObject<UPCGParamData>(World)) : MakeStampPoints();
        const FPCGDataCollection Output = Run({Input});
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Error)) << Case.What;
        EXPECT_TRUE(!Target || StampsOf(Target).IsEmpty()) << Case.What;
        // A failed run must not leave a resource that a later cleanup would try to undo.
        EXPECT_TRUE(Volume->GetPCGComponent()->GetManagedResources().IsEmpty()) << Case.What;
        ASSERT_EQ(Output.TaggedData.Num(), 1) << Case.What;
        EXPECT_EQ(Output.TaggedData[0].Data, Input) << Case.What << ": the input still passes on";
        // Without this the tagged actor would still be there for the next case, which could then
        // find the wrong target.
        if (Target) Target->Destroy();
    }

    // A control: the same points with a target place their stamps; a path that does not load is
    // left out of its stamp's overrides with a warning.
    const AActor* Target = SpawnTarget(FVector::ZeroVector, TargetTag);
    UPCGPointData* Points = MakeStampPoints();
    // Entry 0 is the first row added, so this swaps the path of point 0 and leaves point 1 as the
    // one that still loads.
    Points->MutableMetadata()->GetMutableTypedAttribute<FSoftObjectPath>(FName(TEXT("MicrobiomeMetadata")))
        ->SetValue(0, FSoftObjectPath(TEXT("/Game/Tests/VM_Nowhere.VM_Nowhere")));
    FLogCapture Capture;
    Run({Points});
    const TArray<TSharedPtr<FVoxelStamp>> Stamps = StampsOf(Target);
    // A path that fails to load costs its stamp one override, not the stamp.
    ASSERT_EQ(Stamps.Num(), 3);
    EXPECT_EQ(Override(*Stamps[0], TEXT("MicrobiomeMetadata")), nullptr);
    EXPECT_NE(Override(*Stamps[1], TEXT("MicrobiomeMetadata")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("Unable to load '/Game/Tests/VM_Nowhere.VM_Nowhere' for the stamp parameter 'MicrobiomeMetadata'"),
                                 ELogVerbosity::Warning));
}

TEST_F(FPCGVoxelStampSpawnerTest, AGraphFileNamesTheStepAndItsTarget)
{
    // The class stands here without the leading U that the fixture's five-node graph uses, so the
    // loader has to accept this spelling as well.
    UPCGGraph* Graph = LoadGraph(R"({
        "Nodes": [ { "Name": "Stamps", "Class": "PCGVoxelStampSpawnerSettings",
                     "Settings": { "TargetActorTag": "StepTerrain", "Height": 0, "Radius": 2500, "BlendMode": "Override" } } ] })");
    ASSERT_NE(Graph, nullptr);
    ASSERT_EQ(Graph->GetNodes().Num(), 1);
    const auto* Loaded = Cast<UPCGVoxelStampSpawnerSettings>(Graph->GetNodes()[0]->GetSettings());
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->TargetActorTag, FName(TEXT("StepTerrain")));
    EXPECT_EQ(Loaded->Height, 0.0f);
    EXPECT_EQ(Loaded->Radius, 2500.0f);
    // The blend mode is given as text in the file and must arrive as the enum value.
    EXPECT_EQ(Loaded->BlendMode, EVoxelBlendMode::Override);
}
