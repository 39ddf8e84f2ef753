/*
 * Checks that the collision filter keeps the points whose static mesh blocks at least one chosen
 * channel, and that it handles loading and bad input as expected. The fixture makes meshes in
 * memory, builds point data that names them in a "Mesh" attribute, and steps the element until it
 * finishes. Points get their index as X coordinate, so a list of X values shows which points
 * survived and in what order. The context stays available after a run, which lets a test look at
 * the load requests as well as the outputs.
 */
#include "Engine/StaticMesh.h"
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_CollisionFilter.h"
#include "PCGAsyncLoadingContext.h"
#include "PCGNodeSteps.h"
#include "PCGNodeTestFixture.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
class FCollisionFilterTest : public FPCGNodeTest
{
protected:
    void SetUp() override { Settings = MakeSettings<URZ_CollisionFilter>(); }

    // A mesh under /Game whose default body has the given mode and responses (Block on Pawn unless told).
    FSoftObjectPath MakeMesh(const FString& Name, ECollisionEnabled::Type Mode, ECollisionResponse Default = ECR_Ignore,
                             TArray<FResponseChannel> Responses = {{ECC_Pawn, ECR_Block}}, bool bWithBody = true)
    {
        // The package and the mesh share the name, so the path reads like
        // "/Game/CollisionFilterTest/Solid.Solid". The object exists only in memory, so the tests
        // need no asset on disk.
        UStaticMesh* Mesh = Keep(NewObject<UStaticMesh>(CreatePackage(*(TEXT("/Game/CollisionFilterTest/") + Name)), FName(*Name)));
        // Without a body the mode and responses have nowhere to go and are ignored; the mesh
        // itself still exists and can be found by its path.
        if (bWithBody)
        {
            Mesh->BodySetup = NewObject<UBodySetup>(Mesh);
            Mesh->BodySetup->DefaultInstance.CollisionEnabled = Mode;
            Mesh->BodySetup->DefaultInstance.DefaultResponse = Default;
            Mesh->BodySetup->DefaultInstance.ResponseToChannels = MoveTemp(Responses);
        }
        return FSoftObjectPath(Mesh);
    }

    // Points at x = 0, 1, ... naming the meshes in turn (an empty path for an entry-less "Mesh").
    UPCGPointData* MakePoints(const TArray<FSoftObjectPath>& Meshes)
    {
        // The data object is made empty first because its metadata has to hand out the entry keys
        // that the points carry; the points are set once they have them.
        UPCGPointData* Data = MakeData({});
        UPCGMetadata* Metadata = Data->MutableMetadata();
        FPCGMetadataAttribute<FSoftObjectPath>* Attribute = Metadata->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), FSoftObjectPath());
        TArray<FPCGPoint> Points;
        for (int32 Index = 0; Index < Meshes.Num(); ++Index)
        {
            FPCGPoint Point = PCGTestPointAt(Index, 0.0, 0.0);
            Point.MetadataEntry = Metadata->AddEntry();
            Attribute->SetValue(Point.MetadataEntry, Meshes[Index]);
            Points.Add(Point);
        }
        Data->SetPoints(Points);
        return Data;
    }

    // Steps the element until it finishes (the engine steps an unfinished element again), answering the outputs.
    TArray<FPCGTaggedData> Filter(const TArray<const UPCGData*>& Inputs, int32* OutSteps = nullptr)
    {
        TArray<TPair<FName, const UPCGData*>> Labelled;
        for (const UPCGData* Input : Inputs) Labelled.Add({FName(TEXT("In")), Input});
        const int32 Steps = PCGStepUntilFinished(*Settings, Context, Labelled, FName(TEXT("Out")));
        if (OutSteps) *OutSteps = Steps;
        return Context->OutputData.TaggedData;
    }

    static TArray<double> Xs(const FPCGTaggedData& Item)
    {
        TArray<double> Result;
        const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
        EXPECT_NE(Points, nullptr);
        // The EXPECT above records the failure but doesn't stop, so this return keeps the loop
        // from using a null pointer.
        if (!Points) return Result;
        for (const FPCGPoint& Point : Points->GetPoints()) Result.Add(Point.Transform.GetLocation().X);
        return Result;
    }

    URZ_CollisionFilter* Settings = nullptr;
};

TEST_F(FCollisionFilterTest, KeepsPointsWhoseMeshBlocksAChosenChannel)
{
    struct FCase
    {
        const TCHAR* Name;
        ECollisionEnabled::Type Mode;
        ECollisionResponse Default;
        TArray<FResponseChannel> Responses;
        bool bWithBody;
        bool bKept;
    };
    // Two channels are chosen below, and blocking one is enough: the first four meshes block Pawn
    // and ignore Camera, yet stay. ProbeOnly and NoCollision are refused although they block by
    // default. In OverlapAndIgnore the default is Block, but the entries for both chosen channels
    // override it; in BlocksByDefault there is no entry, so the default counts.
    const FCase Cases[] = {
        {TEXT("QueryOnly"), ECollisionEnabled::QueryOnly, ECR_Ignore, {{ECC_Pawn, ECR_Block}}, true, true},
        {TEXT("PhysicsOnly"), ECollisionEnabled::PhysicsOnly, ECR_Ignore, {{ECC_Pawn, ECR_Block}}, true, true},
        {TEXT("QueryAndPhysics"), ECollisionEnabled::QueryAndPhysics, ECR_Ignore, {{ECC_Pawn, ECR_Block}}, true, true},
        {TEXT("QueryAndProbe"), ECollisionEnabled::QueryAndProbe, ECR_Ignore, {{ECC_Pawn, ECR_Block}}, true, true},
        {TEXT("ProbeOnly"), ECollisionEnabled::ProbeOnly, ECR_Block, {}, true, false},
        {TEXT("NoCollision"), ECollisionEnabled::NoCollision, ECR_Block, {}, true, false},
        {TEXT("BlocksByDefault"), ECollisionEnabled::QueryOnly, ECR_Block, {}, true, true},
        {TEXT("OverlapAndIgnore"), ECollisionEnabled::QueryAndPhysics, ECR_Block, {{ECC_Pawn, ECR_Overlap}, {ECC_Camera, ECR_Ignore}}, true, false},
        {TEXT("BlocksOtherChannel"), ECollisionEnabled::QueryAndPhysics, ECR_Ignore, {{ECC_Visibility, ECR_Block}}, true, false},
        {TEXT("NoBodySetup"), ECollisionEnabled::QueryAndPhysics, ECR_Block, {}, false, false},
    };
    Settings->CollisionChannels = {ECC_Pawn, ECC_Camera};
    for (const FCase& Case : Cases)
    {
        const FSoftObjectPath Mesh = MakeMesh(Case.Name, Case.Mode, Case.Default, Case.Responses, Case.bWithBody);
        FLogCapture Capture;
        const TArray<FPCGTaggedData> Outputs = Filter({MakePoints({Mesh, Mesh})});
        // A filter that rejects all the points still gives one output, with no points in it.
        ASSERT_EQ(Outputs.Num(), 1) << Case.Name;
        EXPECT_EQ(Xs(Outputs[0]), Case.bKept ? (TArray<double>{0.0, 1.0}) : TArray<double>{}) << Case.Name;
        // A mesh that doesn't qualify is a normal result and not a fault, so even the mesh without
        // a body setup must log nothing.
        EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 0) << Case.Name;
    }
}

TEST_F(FCollisionFilterTest, FiltersInPointOrderAndPassesAWholeInputOnUncopied)
{
    const FSoftObjectPath Solid = MakeMesh(TEXT("Solid"), ECollisionEnabled::QueryAndPhysics);
    const FSoftObjectPath Ghost = MakeMesh(TEXT("Ghost"), ECollisionEnabled::NoCollision);
    Settings->CollisionChannels = {ECC_Pawn};
    // Only the points at 0 and 3 name the solid mesh; the one at 2 has an empty path and is
    // dropped with the two ghosts.
    UPCGPointData* Mixed = MakePoints({Solid, Ghost, FSoftObjectPath(), Solid, Ghost});
    Mixed->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Kind")), 7);
    UPCGPointData* AllSolid = MakePoints({Solid, Solid});
    int32 Steps = 0;
    const TArray<FPCGTaggedData> Outputs = Filter({Mixed, AllSolid}, &Steps);
    EXPECT_EQ(Steps, 3) << "gather, then wait one step for the load, then filter";
    ASSERT_EQ(Outputs.Num(), 2);
    EXPECT_EQ(Xs(Outputs[0]), (TArray<double>{0.0, 3.0}));
    // Some points were removed, so the result must be a new object and the input must stay
    // untouched. The second input loses nothing, and the pointer comparison at the end shows that
    // the same object comes back.
    EXPECT_NE(Outputs[0].Data, Mixed);
    EXPECT_TRUE(Outputs[0].Data->ConstMetadata()->HasAttribute(FName(TEXT("Kind")))) << "the copy inherits the metadata";
    EXPECT_EQ(Outputs[1].Data, AllSolid);
}

TEST_F(FCollisionFilterTest, InvalidChannelsAndEmptyInputs)
{
    // Blocks on every channel by default, so if its point is rejected the reason can only be the
    // channel list.
    const FSoftObjectPath Solid = MakeMesh(TEXT("AllBlock"), ECollisionEnabled::QueryAndPhysics, ECR_Block, {});
    UPCGPointData* Empty = MakeData({});
    // ECC_GameTraceChannel18 has the value 31, so 32 is the first value beyond it. A list holding
    // only invalid channels must act like an empty one: nothing is kept and nothing is logged.
    for (const TArray<TEnumAsByte<ECollisionChannel>>& Channels :
         {TArray<TEnumAsByte<ECollisionChannel>>{}, TArray<TEnumAsByte<ECollisionChannel>>{TEnumAsByte<ECollisionChannel>(uint8(32)), TEnumAsByte<ECollisionChannel>(uint8(200))}})
    {
        Settings->CollisionChannels = Channels;
        FLogCapture Capture;
        const TArray<FPCGTaggedData> Outputs = Filter({MakePoints({Solid}), Empty});
        ASSERT_EQ(Outputs.Num(), 2) << Channels.Num();
        EXPECT_EQ(Xs(Outputs[0]), TArray<double>{}) << Channels.Num();
        EXPECT_EQ(Outputs[1].Data, Empty) << "an input with no points comes out as it went in";
        EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogPCG"))).Num(), 0);
    }
    // A valid channel next to an invalid one still counts.
    Settings->CollisionChannels = {TEnumAsByte<ECollisionChannel>(uint8(33)), ECC_GameTraceChannel18};
    EXPECT_EQ(Xs(Filter({MakePoints({Solid})})[0]), TArray<double>{0.0});
}

TEST_F(FCollisionFilterTest, BadInputsAreRejectedWithTheirLines)
{
    Settings->CollisionChannels = {ECC_Pawn};
    const FSoftObjectPath Solid = MakeMesh(TEXT("Rock"), ECollisionEnabled::QueryAndPhysics);
    UPCGParamData* Set = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    UPCGPointData* StringMeshes = MakeData({PCGTestPointAt(0, 0, 0)});
    // The text is the path of a mesh that exists and blocks, so the type of the attribute is the
    // only thing wrong here.
    StringMeshes->MutableMetadata()->CreateAttribute<FString>(FName(TEXT("Mesh")), Solid.ToString());
    UPCGPointData* NoMesh = MakeData({PCGTestPointAt(0, 0, 0)});
    const FSoftObjectPath Missing(TEXT("/Game/CollisionFilterTest/Nowhere.Nowhere"));

    FLogCapture Capture;
    const TArray<FPCGTaggedData> Outputs = Filter({Set, StringMeshes, NoMesh, MakePoints({Missing, Solid, Missing})});
    // An input that isn't point data gives no output, while the two point inputs without a usable
    // Mesh attribute each give an empty one. Outputs therefore don't line up with inputs by index
    // here.
    ASSERT_EQ(Outputs.Num(), 3) << "the attribute set is dropped";
    EXPECT_EQ(Xs(Outputs[0]), TArray<double>{});
    EXPECT_EQ(Xs(Outputs[1]), TArray<double>{});
    EXPECT_EQ(Xs(Outputs[2]), TArray<double>{1.0});
    // One error for the attribute set and one each for the two inputs with a wrong or absent Mesh
    // attribute.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 3);
    EXPECT_TRUE(Capture.Contains(TEXT("Expected point data on the input pin."), ELogVerbosity::Error));
    EXPECT_TRUE(Capture.Contains(TEXT("Points must have a Mesh attribute of type Soft Object Path; rejecting this input's points."), ELogVerbosity::Error));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 1) << "one line per missing mesh, not per point";
    EXPECT_TRUE(Capture.Contains(TEXT("Could not load static mesh '/Game/CollisionFilterTest/Nowhere.Nowhere'; rejecting its points."),
                                 ELogVerbosity::Warning));
}

TEST_F(FCollisionFilterTest, InputsNamingOneMeshShareOneLoad)
{
    Settings->CollisionChannels = {ECC_Pawn};
    const FSoftObjectPath Solid = MakeMesh(TEXT("Shared"), ECollisionEnabled::QueryAndPhysics);
    const FSoftObjectPath Missing(TEXT("/Game/CollisionFilterTest/Gone.Gone"));
    FLogCapture Capture;
    // The second input names the same two meshes in reverse, so the results differ in position (X
    // = 0, then X = 1) while the set of meshes to load stays the same.
    const TArray<FPCGTaggedData> Outputs = Filter({MakePoints({Solid, Missing}), MakePoints({Missing, Solid})});
    ASSERT_EQ(Outputs.Num(), 2);
    EXPECT_EQ(Xs(Outputs[0]), TArray<double>{0.0});
    EXPECT_EQ(Xs(Outputs[1]), TArray<double>{1.0});
    // The missing mesh is named by both inputs but reported once for the whole run.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 1);
    const IPCGAsyncLoadingContext* Loading = dynamic_cast<const IPCGAsyncLoadingContext*>(Context.get());
    ASSERT_NE(Loading, nullptr);
    // Four points name two distinct meshes, and the request lists each once, in the order in which
    // they first appear.
    EXPECT_EQ(Loading->GetLoadState().GetRequestedPaths(), (TArray<FSoftObjectPath>{Solid, Missing}));
}
}
