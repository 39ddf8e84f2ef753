/*
 * Builds static meshes in memory, attaches settings to them as asset user data, and checks what
 * the library functions read from them or write to a component. Most tests follow one path: make a
 * mesh, fill its body setup or user data, call the library, then compare the component's custom
 * primitive data, flags and collision with literal values. Whether a component belongs to a game
 * world decides which of its two data arrays is filled, so both situations are set up. Log output
 * is captured around the call where a warning or its absence is part of the contract. The last
 * tests cover collision size validation and finding the mesh behind a hit.
 */
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/HitResult.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Libraries/RZ_StaticMeshActorSettings.h"
#include "Libraries/RZ_StaticMeshFunctionLibrary.h"
#include "FunctionLibraries/TarnwickBlueprintValidationLibrary.h"
#include "GAS/Library/TarnwickTagAssetUserData.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include "GameWorldTestFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
// A mesh of the given name (a fresh one without a name).
UStaticMesh* MakeMesh(const TCHAR* Name, bool bWithBodySetup = true)
{
    // An empty FName lets the engine pick a unique name. A fixed name should stay unique among
    // these tests, because creating an object under a name already taken in the same package
    // reuses the existing object.
    UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage(), Name ? FName(Name) : FName());
    // Leaving the body setup out gives the tests a valid mesh that still has no collision data,
    // which is a different case from a null mesh.
    if (bWithBodySetup) Mesh->BodySetup = NewObject<UBodySetup>(Mesh);
    return Mesh;
}

URZ_StaticMeshActorSettings* AddSettings(UStaticMesh* Mesh)
{
    URZ_StaticMeshActorSettings* Settings = NewObject<URZ_StaticMeshActorSettings>(Mesh);
    // The library finds settings through the mesh's user data. Making the mesh the outer does not
    // register them there, so this call is what attaches them.
    Mesh->AddAssetUserData(Settings);
    return Settings;
}

URZ_FoliageStaticMeshActorSettings* AddFoliage(UStaticMesh* Mesh)
{
    URZ_FoliageStaticMeshActorSettings* Foliage = NewObject<URZ_FoliageStaticMeshActorSettings>(Mesh);
    Mesh->AddAssetUserData(Foliage);
    return Foliage;
}

float DataAt(const FCustomPrimitiveData& Data, int32 Index)
{
    // The odd fallback value makes a slot that was never written fail its comparison with a
    // readable number, instead of stopping the run on an index out of range.
    return Data.Data.IsValidIndex(Index) ? Data.Data[Index] : -12345.0f;
}

class FStaticMeshLibrary : public FGameWorldTest
{
};

TEST_F(FStaticMeshLibrary, MissingInputsAnswerNeutralValuesAndWarn)
{
    // The name matters: the last row of the table expects it at the start of the logged warning.
    // The lambdas capture this pointer by reference and run within this test.
    UStaticMesh* NoBody = MakeMesh(TEXT("SM_NoBody"), false);
    struct FCase
    {
        const TCHAR* Name;
        // Returns true when the call gave its neutral answer. Neutral is not the same as false:
        // interaction focus counts as allowed when there is no mesh or no settings.
        std::function<bool()> AnswersNeutral;
        const TCHAR* Warning; // nullptr: no warning expected
    };
    // The rows for the profile name and the custom profile check expect a warning that names
    // GetBodyInstance, because that is the text logged when those calls meet a mesh without a
    // body. Rewording that message affects several rows at once.
    const FCase Cases[] = {
        {TEXT("GetAllowInteractionFocus(null)"), [] { return URZ_StaticMeshFunctionLibrary::GetAllowInteractionFocus(nullptr); }, nullptr},
        {TEXT("GetAllowInteractionFocus(no settings)"), [&] { return URZ_StaticMeshFunctionLibrary::GetAllowInteractionFocus(NoBody); }, nullptr},
        {TEXT("GetAssetPhysicalMaterial(null)"), [] { return URZ_StaticMeshFunctionLibrary::GetAssetPhysicalMaterial(nullptr) == nullptr; }, nullptr},
        {TEXT("GetAssetPhysicalMaterial(no body)"), [&] { return URZ_StaticMeshFunctionLibrary::GetAssetPhysicalMaterial(NoBody) == nullptr; }, nullptr},
        {TEXT("GetBodyInstance(null)"),
         [] {
             FBodyInstance Out;
             return !URZ_StaticMeshFunctionLibrary::GetBodyInstance(nullptr, Out);
         },
         TEXT("Invalid Static Mesh or Body Setup in URZ_StaticMeshFunctionLibrary::GetBodyInstance")},
        {TEXT("GetBodyInstance(no body)"),
         [&] {
             FBodyInstance Out;
             return !URZ_StaticMeshFunctionLibrary::GetBodyInstance(NoBody, Out);
         },
         TEXT("Invalid Static Mesh or Body Setup in URZ_StaticMeshFunctionLibrary::GetBodyInstance")},
        {TEXT("GetCollisionProfileName(no body)"), [&] { return URZ_StaticMeshFunctionLibrary::GetCollisionProfileName(NoBody) == NAME_None; },
         TEXT("Invalid Static Mesh or Body Setup in URZ_StaticMeshFunctionLibrary::GetBodyInstance")},
        {TEXT("IsUsingCustomCollisionProfile(null)"), [] { return !URZ_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(nullptr); },
         TEXT("Invalid Static Mesh or Body Setup in URZ_StaticMeshFunctionLibrary::GetBodyInstance")},
        {TEXT("GetGenerateMeshDistanceField(null)"), [] { return !URZ_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField(nullptr); },
         TEXT("Invalid Static Mesh in URZ_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField")},
        {TEXT("HasStaticMeshActorSettings(null)"), [] { return !URZ_StaticMeshFunctionLibrary::HasStaticMeshActorSettings(nullptr); }, nullptr},
        {TEXT("HasStaticMeshActorSettings(none)"), [&] { return !URZ_StaticMeshFunctionLibrary::HasStaticMeshActorSettings(NoBody); }, nullptr},
        {TEXT("ApplyStaticMeshActorSettings(null mesh)"),
         [] {
             UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(GetTransientPackage());
             URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(nullptr, Component, true);
             // A rejected call must leave the component as constructed: no default primitive data,
             // and distance field lighting still on. The flag would show a write that happened
             // before the mesh was checked.
             return Component->GetDefaultCustomPrimitiveData().Data.Num() == 0 && Component->bAffectDistanceFieldLighting;
         },
         TEXT("Invalid Static Mesh or Static Mesh Component in URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings")},
        {TEXT("ApplyStaticMeshActorSettings(null component)"),
         [&] {
             URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(NoBody, nullptr, true);
             // There is no result to inspect here, so the row passes if the call returns at all
             // and the expected warning is logged.
             return true;
         },
         TEXT("Invalid Static Mesh or Static Mesh Component in URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings")},
        {TEXT("CopyBodyInstanceToComponent(null)"),
         [] {
             URZ_StaticMeshFunctionLibrary::CopyBodyInstanceToComponent(nullptr, FBodyInstance());
             // As with the null component above, surviving the call and logging the text is the
             // whole check.
             return true;
         },
         TEXT("CopyBodyInstancePropertiesToMeshComponent: TargetMeshComponent is NULL!")},
        {TEXT("CheckCollisionBounds(null)"), [] { return !UTarnwickBlueprintValidationLibrary::CheckCollisionBounds(nullptr); },
         TEXT("Invalid mesh supplied to UTarnwickBlueprintValidationLibrary::CheckCollisionBounds")},
        {TEXT("CheckCollisionBounds(no body)"), [&] { return !UTarnwickBlueprintValidationLibrary::CheckCollisionBounds(NoBody); },
         TEXT("SM_NoBody  BodySetup is invalid")},
    };
    for (const FCase& Case : Cases)
    {
        // A new capture for each row, opened before the call, keeps a warning from an earlier row
        // from satisfying this one.
        FLogCapture Capture;
        EXPECT_TRUE(Case.AnswersNeutral()) << Case.Name;
        // A row with a text needs that text in the log. A row with nullptr needs a warning count
        // of 0, so a newly added warning breaks it as well.
        if (Case.Warning) EXPECT_TRUE(Capture.Contains(Case.Warning)) << Case.Name;
        else EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0) << Case.Name;
    }
}

TEST_F(FStaticMeshLibrary, BodySetupReadsGiveProfilePhysicalMaterialAndBody)
{
    UStaticMesh* Mesh = MakeMesh(TEXT("SM_Body"));
    Mesh->BodySetup->DefaultInstance.SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
    // Overlap deliberately disagrees with the BlockAll profile set just before. Reading back both
    // values shows that the body's fields are copied as they stand and not rebuilt from the
    // profile name.
    Mesh->BodySetup->DefaultInstance.DefaultResponse = ECR_Overlap;
    UPhysicalMaterial* Material = NewObject<UPhysicalMaterial>(Mesh);
    Mesh->BodySetup->PhysMaterial = Material;
    // Set to true because false is also the answer for a null mesh and would prove nothing.
    Mesh->bGenerateMeshDistanceField = true;

    EXPECT_EQ(URZ_StaticMeshFunctionLibrary::GetCollisionProfileName(Mesh), UCollisionProfile::BlockAll_ProfileName);
    EXPECT_FALSE(URZ_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(Mesh));
    EXPECT_EQ(URZ_StaticMeshFunctionLibrary::GetAssetPhysicalMaterial(Mesh), Material);
    EXPECT_TRUE(URZ_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField(Mesh));
    FBodyInstance Body;
    // Stops the test on failure, since the checks below read the body this call fills.
    ASSERT_TRUE(URZ_StaticMeshFunctionLibrary::GetBodyInstance(Mesh, Body));
    EXPECT_EQ(Body.GetCollisionProfileName(), UCollisionProfile::BlockAll_ProfileName);
    EXPECT_EQ(Body.DefaultResponse, ECR_Overlap);
}

TEST_F(FStaticMeshLibrary, CopiedBodyGivesTheComponentItsCollision)
{
    FBodyInstance Body;
    Body.CollisionEnabled = ECollisionEnabled::QueryOnly;
    Body.DefaultResponse = ECR_Overlap;
    // One channel differs from the default response. Pawn must come back as Ignore, while
    // WorldStatic, which has no entry, must fall back to Overlap.
    Body.ResponseToChannels = {{ECC_Pawn, ECR_Ignore}};
    // The custom profile name is given after the individual responses, and the checks expect both
    // the name and those responses to reach the component.
    Body.SetCollisionProfileName(FName(TEXT("Rocks")));
    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(GetTransientPackage());

    URZ_StaticMeshFunctionLibrary::CopyBodyInstanceToComponent(Component, Body);

    EXPECT_EQ(Component->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
    EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_Pawn), ECR_Ignore);
    EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_WorldStatic), ECR_Overlap);
    EXPECT_EQ(Component->GetCollisionProfileName(), FName(TEXT("Rocks")));
}

// Both kinds of settings sit on one mesh here. The values are mostly distinct, so a number that
// lands in the wrong slot is noticed.
TEST_F(FStaticMeshLibrary, SettingsLandInDefaultDataOutsideGameWorldsAndStaticSettingsWinTheFrost)
{
    UStaticMesh* Mesh = MakeMesh(TEXT("SM_Fern"));
    URZ_StaticMeshActorSettings* Settings = AddSettings(Mesh);
    Settings->DrawDistance = 9000.0f;
    // The fractions in the distances show truncation: 1500.7 becomes 1500 and not 1501, and 2500.2
    // becomes 2500.
    Settings->InstanceStartCullDistance = 1500.7f;
    Settings->InstanceEndCullDistance = 2500.2f;
    Settings->IsShadowCasting = false;
    // Only the lowest bit is used, so 3 turns sorting on, while the value 2 in the game world test
    // leaves it off.
    Settings->SortTriangles = 3;
    // This value arrives twice in different forms: as the integer 4000 on the component and as the
    // unrounded 4000.9 in data slot 34.
    Settings->WorldPositionOffsetDisableDistance = 4000.9f;
    // With this flag set, slot 34 is written and world position offset evaluation is on. The game
    // world test below covers the opposite case.
    Settings->UseWorldPositionSettingsOnCPD = true;
    Settings->FrostTileX = 0.5f;
    Settings->FrostTileY = 0.25f;
    Settings->FrostLocalValue = 0.75f;
    Settings->ColorTintDark = FLinearColor(0.1f, 0.2f, 0.3f, 0.4f);
    Settings->ColorTintLight = FLinearColor(0.5f, 0.6f, 0.7f, 0.8f);
    Settings->HighlightIntensity = 2.0f;
    URZ_FoliageStaticMeshActorSettings* Foliage = AddFoliage(Mesh);
    Foliage->StemTint = FLinearColor(1.0f, 2.0f, 3.0f, 4.0f);
    Foliage->StemGroundTint = FLinearColor(5.0f, 6.0f, 7.0f, 8.0f);
    Foliage->StremGroundTintHeight = 30.0f;
    Foliage->Senescence = 0.6f;
    // The foliage frost values are all 9, unlike the 0.5, 0.25 and 0.75 of the static settings, so
    // slots 14, 15 and 19 reveal which source was used.
    Foliage->FrostTileX = 9.0f;
    Foliage->FrostTileY = 9.0f;
    Foliage->FrostLocalValue = 9.0f;
    Foliage->EffectorPushMaxAngle = 45.0f;
    // A component starts with distance field lighting on, so false is the value that shows the
    // mesh's flag was copied.
    Mesh->bGenerateMeshDistanceField = false;

    // The instanced type is needed because the cull distances live on it. With the transient
    // package as its outer the component has no game world, which sends the values to the default
    // data.
    UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(GetTransientPackage());
    URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, Component, false);

    EXPECT_EQ(Component->GetCustomPrimitiveData().Data.Num(), 0) << "outside a game world only the default data is written";
    const FCustomPrimitiveData& Data = Component->GetDefaultCustomPrimitiveData();
    struct FIndexCase
    {
        int32 Index;
        float Expected;
    };
    // Slots 1 to 4 hold the stem tint, 5 to 8 the ground tint, 9 its height, 10 senescence and 11
    // the highlight. Frost uses 14, 15 and 19, the dark tint 20 to 23, the light tint 24 to 27,
    // the effector angle 28 and the offset distance 34. For the later colours the first and last
    // channels are checked, which pins down where each block starts and ends.
    const FIndexCase Indices[] = {
        {1, 1.0f},   {2, 2.0f},   {3, 3.0f},   {4, 4.0f},   {5, 5.0f},   {8, 8.0f},    {9, 30.0f},   {10, 0.6f},
        {11, 2.0f},  {14, 0.5f},  {15, 0.25f}, {19, 0.75f}, {20, 0.1f},  {23, 0.4f},   {24, 0.5f},   {27, 0.8f},
        {28, 45.0f}, {34, 4000.9f},
    };
    for (const FIndexCase& Case : Indices)
    {
        EXPECT_FLOAT_EQ(DataAt(Data, Case.Index), Case.Expected) << "custom primitive data " << Case.Index;
    }
    EXPECT_FALSE(Component->CastShadow);
    EXPECT_TRUE(Component->bSortTriangles);
    EXPECT_EQ(Component->WorldPositionOffsetDisableDistance, 4000);
    EXPECT_TRUE(Component->bEvaluateWorldPositionOffset);
    EXPECT_EQ(Component->InstanceStartCullDistance, 1500);
    EXPECT_EQ(Component->InstanceEndCullDistance, 2500);
    EXPECT_FLOAT_EQ(Component->LDMaxDrawDistance, 9000.0f);
    EXPECT_FALSE(Component->bAffectDistanceFieldLighting);
}

TEST_F(FStaticMeshLibrary, InAGameWorldSettingsLandInRunTimeDataAndTheProfileFollowsTheFlag)
{
    UStaticMesh* Mesh = MakeMesh(TEXT("SM_Stone"));
    Mesh->BodySetup->DefaultInstance.SetCollisionProfileName(UCollisionProfile::OverlapAll_ProfileName);
    Mesh->bGenerateMeshDistanceField = true;
    URZ_StaticMeshActorSettings* Settings = AddSettings(Mesh);
    Settings->HighlightIntensity = 3.0f;
    // In binary 2 is 10, so its lowest bit is 0 and sorting must end up off.
    Settings->SortTriangles = 2; // only the lowest bit counts
    Settings->UseWorldPositionSettingsOnCPD = false;
    Settings->WorldPositionOffsetDisableDistance = 700.0f;

    // The component gets its game world through this spawned actor, which is its outer. Without it
    // the values would go to the default data, as in the test above.
    AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Owner);
    // Starts opposite to the mesh's flag, so the true expected below can only come from the call.
    Component->bAffectDistanceFieldLighting = false;
    URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, Component, false);

    EXPECT_EQ(Component->GetDefaultCustomPrimitiveData().Data.Num(), 0);
    EXPECT_FLOAT_EQ(DataAt(Component->GetCustomPrimitiveData(), 11), 3.0f);
    // The last slot written is 27, the alpha of the light tint, which makes the length 28. Slot 28
    // belongs to foliage settings, which this mesh lacks.
    EXPECT_EQ(Component->GetCustomPrimitiveData().Data.Num(), 28) << "nothing at 34 without the world-position flag";
    EXPECT_FALSE(Component->bSortTriangles);
    EXPECT_FALSE(Component->bEvaluateWorldPositionOffset);
    // The distance reaches the component even though the flag is off; the flag governs slot 34 and
    // the evaluation switch.
    EXPECT_EQ(Component->WorldPositionOffsetDisableDistance, 700);
    EXPECT_TRUE(Component->bAffectDistanceFieldLighting);
    // The third argument was false, so the mesh's collision profile must not have been taken over.
    // The same call with true follows and must change it.
    EXPECT_NE(Component->GetCollisionProfileName(), UCollisionProfile::OverlapAll_ProfileName);

    URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, Component, true);
    EXPECT_EQ(Component->GetCollisionProfileName(), UCollisionProfile::OverlapAll_ProfileName);
}

TEST_F(FStaticMeshLibrary, FoliageWithoutSenescenceGetsAStableValueOfItsOwnPerMeshAndItsOwnFrost)
{
    // Uses a new component for each call, so slot 10 reflects that one application and nothing
    // left from an earlier one.
    auto SenescenceOf = [](UStaticMesh* Mesh) {
        UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(GetTransientPackage());
        URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, Component, false);
        return DataAt(Component->GetDefaultCustomPrimitiveData(), 10);
    };
    UStaticMesh* Birch = MakeMesh(TEXT("SM_Birch"));
    UStaticMesh* Oak = MakeMesh(TEXT("SM_Oak"));
    AddFoliage(Birch)->FrostTileX = 4.0f;
    // A value this close to 0 must be treated like the untouched senescence of the birch, so the
    // oak gets a generated value too.
    AddFoliage(Oak)->Senescence = 1e-9f; // as good as unset

    const float Birch1 = SenescenceOf(Birch);
    // The generated value lies in the range from 0 up to but not including 1. It has to repeat for
    // the same mesh and differ between these two meshes.
    EXPECT_GE(Birch1, 0.0f);
    EXPECT_LT(Birch1, 1.0f);
    EXPECT_FLOAT_EQ(SenescenceOf(Birch), Birch1);
    EXPECT_NE(SenescenceOf(Oak), Birch1);
    // The mesh carries foliage settings alone, and that is enough to count as having settings.
    EXPECT_TRUE(URZ_StaticMeshFunctionLibrary::HasStaticMeshActorSettings(Birch));

    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(GetTransientPackage());
    URZ_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Birch, Component, false);
    EXPECT_FLOAT_EQ(DataAt(Component->GetDefaultCustomPrimitiveData(), 14), 4.0f) << "without static settings the foliage frost is used";
    EXPECT_TRUE(Component->CastShadow) << "foliage settings leave the rendering flags alone";
}

TEST_F(FStaticMeshLibrary, InteractionFocusFollowsTheSettings)
{
    UStaticMesh* Mesh = MakeMesh(TEXT("SM_Focus"));
    // Set to false because a mesh without settings answers true.
    AddSettings(Mesh)->AllowInteractionFocus = false;
    EXPECT_FALSE(URZ_StaticMeshFunctionLibrary::GetAllowInteractionFocus(Mesh));
    EXPECT_TRUE(URZ_StaticMeshFunctionLibrary::HasStaticMeshActorSettings(Mesh));
}

// Needs no world, so it runs without the fixture and works on meshes and their collision geometry
// alone.
TEST(BlueprintValidation, CollisionBoundsNeedASizeOnEveryPrimitive)
{
    struct FCase
    {
        const char* Name;
        // Adds primitives to the empty geometry of a new mesh. A row that adds none must pass,
        // since there is nothing without a size.
        std::function<void(FKAggregateGeom&)> Build;
        bool bExpected;
    };
    const FCase Cases[] = {
        {"no primitives", [](FKAggregateGeom&) {}, true},
        {"sized primitives",
         [](FKAggregateGeom& G) {
             G.SphereElems.Add({FVector::ZeroVector, 10.0f});
             // Default constructed elements are expected to have a usable size, so the rows below
             // need to zero just the one dimension under test.
             G.BoxElems.Add({});
             G.SphylElems.Add({});
             G.TaperedCapsuleElems.Add({});
             FKConvexElem Convex;
             Convex.VertexData = {FVector(0.0, 0.0, 0.0), FVector(1.0, 1.0, 1.0)};
             // Computes the hull's bounding box from its vertices. The box is not updated by
             // assigning the vertex data, so this must come before the element is copied into the
             // array.
             Convex.UpdateElemBox();
             G.ConvexElems.Add(Convex);
         },
         true},
        {"capsule of radius 0 however long",
         [](FKAggregateGeom& G) {
             FKSphylElem Capsule;
             // For a capsule the radius decides: radius 0 fails even at length 500, while length 0
             // with a default radius passes, as the shape is then a sphere.
             Capsule.Radius = 0.0f;
             Capsule.Length = 500.0f;
             G.SphylElems.Add(Capsule);
         },
         false},
        {"capsule of length 0 with a radius",
         [](FKAggregateGeom& G) {
             FKSphylElem Capsule;
             Capsule.Length = 0.0f;
             G.SphylElems.Add(Capsule);
         },
         true},
        {"sphere just under the threshold", [](FKAggregateGeom& G) { G.SphereElems.Add({FVector::ZeroVector, 0.00009f}); }, false},
        {"flat box",
         [](FKAggregateGeom& G) {
             FKBoxElem Box;
             // X and Y keep their default sizes, so a single zero side is enough to fail the box.
             Box.Z = 0.0f;
             G.BoxElems.Add(Box);
         },
         false},
        {"tapered capsule with one radius 0",
         [](FKAggregateGeom& G) {
             FKTaperedCapsuleElem Capsule;
             // The second radius keeps its default, which shows that both radii need a size.
             Capsule.Radius1 = 0.0f;
             G.TaperedCapsuleElems.Add(Capsule);
         },
         false},
        {"flat convex hull",
         [](FKAggregateGeom& G) {
             FKConvexElem Convex;
             // Both vertices have Z 0, so the bounding box measures 1 by 1 by 0 and fails on its
             // third side.
             Convex.VertexData = {FVector(0.0, 0.0, 0.0), FVector(1.0, 1.0, 0.0)};
             Convex.UpdateElemBox();
             G.ConvexElems.Add(Convex);
         },
         false},
    };
    for (const FCase& Case : Cases)
    {
        // A new unnamed mesh for each row keeps primitives from piling up and letting one row's
        // bad shape fail the next.
        UStaticMesh* Mesh = MakeMesh(nullptr);
        Case.Build(Mesh->BodySetup->AggGeom);
        FLogCapture Capture;
        EXPECT_EQ(UTarnwickBlueprintValidationLibrary::CheckCollisionBounds(Mesh), Case.bExpected) << Case.Name;
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0) << "a failing primitive is not logged: " << Case.Name;
    }
    // The meshes made in the loop are no longer used here, so they can be collected. Doing this
    // inside the loop could destroy a mesh still held by a raw pointer.
    CollectGarbage();
}

// Adds nothing to the fixture; it gives the hit tests a suite name of their own.
class FHitStaticMesh : public FStaticMeshLibrary
{
};

TEST_F(FHitStaticMesh, TheHitComponentsMeshIsPreferredThenTheActorsFirstStaticMesh)
{
    AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    USkeletalMeshComponent* Skeletal = NewObject<USkeletalMeshComponent>(Actor, TEXT("Skeletal"));
    // A skeletal root lets a hit name a component that carries no static mesh, which is what
    // triggers the search through the actor.
    Actor->SetRootComponent(Skeletal);
    Skeletal->RegisterComponent();
    // Made and registered before the other static mesh component, because the fallback is expected
    // to give this one's mesh.
    UStaticMeshComponent* First = NewObject<UStaticMeshComponent>(Actor, TEXT("First"));
    First->SetupAttachment(Skeletal);
    First->RegisterComponent();
    UStaticMeshComponent* Second = NewObject<UStaticMeshComponent>(Actor, TEXT("Second"));
    Second->SetupAttachment(Skeletal);
    Second->RegisterComponent();
    UStaticMesh* FirstMesh = MakeMesh(TEXT("SM_First"));
    UStaticMesh* SecondMesh = MakeMesh(TEXT("SM_Second"));
    First->SetStaticMesh(FirstMesh);
    Second->SetStaticMesh(SecondMesh);
    // Tag data sits on the second mesh alone, so the tag lookups below also show which mesh was
    // chosen.
    UTarnwickTagAssetUserData* TagData = NewObject<UTarnwickTagAssetUserData>(SecondMesh);
    SecondMesh->AddAssetUserData(TagData);

    FHitResult OnSecond;
    // Both hits name the same actor and differ in the component, so any difference in the result
    // comes from the component.
    OnSecond.Component = Second;
    OnSecond.HitObjectHandle = Actor;
    FHitResult OnSkeletal;
    OnSkeletal.Component = Skeletal;
    OnSkeletal.HitObjectHandle = Actor;
    FHitResult Nothing;

    EXPECT_EQ(FindHitStaticMesh(OnSecond), SecondMesh);
    EXPECT_EQ(FindHitStaticMesh(OnSkeletal), FirstMesh);
    EXPECT_EQ(FindHitStaticMesh(Nothing), nullptr);
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(OnSecond), TagData);
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(OnSkeletal), nullptr) << "the first mesh has no tag data";
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(Nothing), nullptr);
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(SecondMesh), TagData) << "a mesh asset is looked up directly";
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(nullptr), nullptr);

    // A hit component without a mesh gives none, though the actor has meshes elsewhere.
    Second->SetStaticMesh(nullptr);
    EXPECT_EQ(FindHitStaticMesh(OnSecond), nullptr);
    // With both static mesh components empty, the search through the actor has no mesh to return
    // either.
    First->SetStaticMesh(nullptr);
    EXPECT_EQ(FindHitStaticMesh(OnSkeletal), nullptr);
}
}
