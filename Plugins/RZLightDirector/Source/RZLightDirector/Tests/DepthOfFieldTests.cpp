/*
 * Checks the depth of field that follows the tracked target, and the meshes that travel with the
 * camera. A director is spawned from a preset in the fixture's world, and its post-process
 * component is then ticked by hand. Each tick eases the current distance towards the target
 * distance and writes focus and sensor width into the internal post-process settings. The mesh
 * test changes the preset and broadcasts the change, which makes the director rebuild its
 * components from the new entries.
 */
#include "Engine/StaticMesh.h"
#include "GameFramework/Pawn.h"
#include "LD_ConsoleVariables.h"
#include "LightDirectorTestWorld.h"

namespace
{
using FDepthOfField = FLightDirectorWorld;

// The mesh name matters, because the component built from the entry takes its name from it. Names
// must differ within one Outer: creating an object under a name already taken there would reuse
// the existing object.
FLD_CameraFollowMeshEntry MeshEntry(UObject* Outer, const TCHAR* MeshName, bool bWithMaterial)
{
    FLD_CameraFollowMeshEntry Entry;
    Entry.Mesh = NewObject<UStaticMesh>(Outer, FName(MeshName));
    if (bWithMaterial) Entry.Material = NewObject<UMaterialInterface>(Outer);
    return Entry;
}
}

TEST_F(FDepthOfField, TheFocusFollowsTheDistanceBetweenTheDepths)
{
    ULD_TrackingPostProcessComponent* Post = SpawnDirector(MakePreset())->PostProcess;
    struct FCase
    {
        float MinDepth, MaxDepth, MinSensor, MaxSensor, Distance, Focal, Sensor;
    };
    // The sensor width is blended by where the distance lies between the two depths, held to that
    // span: (200 - 100) / (300 - 100) = 0.5 gives 10 + 0.5 * 20 = 20. The focus is the larger of
    // the distance and the near depth. Equal depths leave no span to divide by, and the first case
    // covers that.
    const FCase Cases[] = {
        {0.0f, 0.0f, 24.576f, 24.576f, 500.0f, 500.0f, 24.576f}, // the defaults: no span, the distance itself
        {100.0f, 300.0f, 10.0f, 30.0f, 200.0f, 200.0f, 20.0f},
        {100.0f, 300.0f, 10.0f, 30.0f, 50.0f, 100.0f, 10.0f},  // not nearer than the near depth
        {100.0f, 300.0f, 10.0f, 30.0f, 900.0f, 900.0f, 30.0f}, // the far depth does not limit the focus
    };
    for (const FCase& Case : Cases)
    {
        // One component serves all cases, so its settings go back to the defaults before each.
        Post->DepthOfFieldSettings = FLD_PostProcessDepthOfFieldSettings();
        Post->DepthOfFieldSettings.MinFocalDepth = Case.MinDepth;
        Post->DepthOfFieldSettings.MaxFocalDepth = Case.MaxDepth;
        Post->DepthOfFieldSettings.MinSensorWidth = Case.MinSensor;
        Post->DepthOfFieldSettings.MaxSensorWidth = Case.MaxSensor;
        Post->DepthOfFieldSettings.DistanceEasingSpeed = 0.0f; // jumps to each measurement
        // Set by hand in place of a measurement; the tick then carries it into the current
        // distance.
        Post->TargetDistanceToTarget = Case.Distance;
        Post->TickComponent(0.1f, LEVELTICK_All, nullptr);
        const FPostProcessSettings& S = Post->PostProcessInternal->Settings;
        EXPECT_FLOAT_EQ(Post->DistanceToTarget, Case.Distance);
        EXPECT_FLOAT_EQ(S.DepthOfFieldFocalDistance, Case.Focal) << Case.Distance;
        EXPECT_FLOAT_EQ(S.DepthOfFieldSensorWidth, Case.Sensor) << Case.Distance;
        // The engine ignores a post-process value whose override flag is off, so correct numbers
        // alone would have no effect.
        EXPECT_TRUE(S.bOverride_DepthOfFieldFocalDistance);
        EXPECT_TRUE(S.bOverride_DepthOfFieldSensorWidth);
    }
}

TEST_F(FDepthOfField, DistancesAndWeightsEaseAndTheConsoleCanLetGo)
{
    ULD_TrackingPostProcessComponent* Post = SpawnDirector(MakePreset())->PostProcess;
    Post->DistanceToTarget = 0.0f;
    Post->TargetDistanceToTarget = 1000.0f;
    // The step is 0.1 s * 6 = 0.6 of the remaining 1000, which gives 600.
    Post->TickComponent(0.1f, LEVELTICK_All, nullptr); // speed 6: 60 % of the way
    EXPECT_FLOAT_EQ(Post->DistanceToTarget, 600.0f);

    Post->SetDistantFocusTargetWeight(1.0f);
    // Six seconds in all, enough for the weight to arrive at exactly 1. The tracked distance then
    // has no share left in the focus.
    for (int32 Step = 0; Step < 30; ++Step) Post->TickComponent(0.2f, LEVELTICK_All, nullptr);
    EXPECT_FLOAT_EQ(Post->GetDistantFocusCurrentWeight(), 1.0f);
    // A reference to the live settings, so the checks below see what later ticks write.
    FPostProcessSettings& S = Post->PostProcessInternal->Settings;
    EXPECT_FLOAT_EQ(S.DepthOfFieldFocalDistance, 100000.0f);
    EXPECT_FLOAT_EQ(S.DepthOfFieldSensorWidth, 24.576f);

    // A marker value: with depth of field disabled, the tick must drop the override flags and
    // leave the numbers alone.
    S.DepthOfFieldFocalDistance = 123.0f;
    LightDirectorConsole::CVarDisableDOF->Set(TEXT("1"));
    Post->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // The console variable is shared by the whole process, so it is put back before the checks to
    // keep it from reaching other tests.
    LightDirectorConsole::CVarDisableDOF->Set(TEXT("0"));
    EXPECT_FALSE(S.bOverride_DepthOfFieldFocalDistance);
    EXPECT_FALSE(S.bOverride_DepthOfFieldSensorWidth);
    EXPECT_FLOAT_EQ(S.DepthOfFieldFocalDistance, 123.0f);
}

TEST_F(FDepthOfField, OnlyAnExplicitTargetIsMeasuredPeriodically)
{
    ARZ_LightDirector* Director = SpawnDirector(MakePreset());
    ULD_TrackingPostProcessComponent* Post = Director->PostProcess;
    EXPECT_FALSE(Post->IsDistanceTimerActive());
    // Set before the target, because setting a target is what starts the timer. The interval is
    // below the smallest allowed rate and comes out as 0.01.
    Post->DepthOfFieldSettings.UpdateIntervalSeconds = 0.005f;
    APawn* Pawn = World->SpawnActor<APawn>(APawn::StaticClass(), FTransform());
    Director->SetTrackingTarget(Pawn);
    EXPECT_TRUE(Post->IsDistanceTimerActive());
    EXPECT_FLOAT_EQ(Post->GetDistanceTimerRate(), 0.01f);
    Director->SetTrackingTarget(nullptr);
    EXPECT_FALSE(Post->IsDistanceTimerActive());
}

TEST_F(FDepthOfField, TheCameraMeshesFollowThePresetsEntries)
{
    ULD_Preset* Preset = MakePreset();
    for (const TCHAR* Name : {TEXT("Clouds"), TEXT("Dust"), TEXT("Rain")})
    {
        FLD_CameraFollowMeshEntry Entry = MeshEntry(Preset, Name, true);
        Entry.UseMaxHeightZ = true;
        Entry.Scale = FVector(2.0, 2.0, 2.0);
        Preset->CameraFollowerSettings.Meshes.Add(Entry);
    }
    ARZ_LightDirector* Director = SpawnDirector(Preset);
    // Stops the test on a wrong count, since the entries of Made are indexed below.
    ASSERT_EQ(Director->CameraFollowMeshes.Num(), 3);
    // Keeps the old pointers, because the director's own list shrinks when the preset changes.
    TArray<UStaticMeshComponent*> Made;
    for (UStaticMeshComponent* Mesh : Director->CameraFollowMeshes) Made.Add(Mesh);
    EXPECT_TRUE(Made[0]->GetName().StartsWith(TEXT("Clouds"))) << *Made[0]->GetName(); // unique names made from the mesh's
    EXPECT_TRUE(Made[0]->IsVisible());
    EXPECT_EQ(Made[0]->GetAttachParent(), Director->CameraFollower.Get());
    EXPECT_EQ(Made[0]->GetRelativeScale3D(), FVector(2.0, 2.0, 2.0));
    EXPECT_FALSE(Made[0]->CastShadow);
    EXPECT_EQ(Director->CameraFollower->ChildHeightCaps.Num(), 3);

    // One entry with a mesh but no material: one component, invisible, still carrying the mesh.
    Preset->CameraFollowerSettings.Meshes = {MeshEntry(Preset, TEXT("Fog"), false)};
    // Editing the preset's array does not inform the director; this broadcast makes it apply the
    // new entries.
    Preset->OnPresetChanged.Broadcast();
    ASSERT_EQ(Director->CameraFollowMeshes.Num(), 1);
    // The first component is reused and takes on the new entry, down to its name, while the two
    // surplus ones are destroyed.
    EXPECT_EQ(Director->CameraFollowMeshes[0].Get(), Made[0]);
    EXPECT_TRUE(Made[1]->IsBeingDestroyed());
    EXPECT_TRUE(Made[2]->IsBeingDestroyed());
    EXPECT_FALSE(Made[0]->IsVisible());
    EXPECT_EQ(Made[0]->GetStaticMesh(), Preset->CameraFollowerSettings.Meshes[0].Mesh.Get());
    EXPECT_TRUE(Made[0]->GetName().StartsWith(TEXT("Fog"))) << *Made[0]->GetName();
    // The new entry does not ask for a maximum height, so the cap registered for the reused
    // component must go as well.
    EXPECT_TRUE(Director->CameraFollower->ChildHeightCaps.IsEmpty());
}
