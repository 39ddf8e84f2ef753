/*
 * Switches the game between static and dynamic lighting and checks what follows in a world: the
 * environment actors hide or show, the first static-light streaming level is asked to load or
 * unload, and the player controller is told. The chosen mode belongs to the process and not to a
 * world, so it outlives the worlds made here and every fixture test has to end by setting it back.
 * The fixture builds bare game worlds with streaming levels that are no more than names, and a
 * recording controller turns each notification into text that can be compared whole. One case
 * changes the mode before its world exists and lets that world pick it up when play begins.
 */
#include "Engine/LevelStreaming.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "Environment/RZ_EnvironmentActor.h"
#include "Environment/RZ_EnvironmentFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A player controller that records the streaming changes it is told of.
class ALightingModeTestController : public APlayerController
{
    DECLARE_CLASS(ALightingModeTestController, APlayerController)

public:
    // Records the call and does not pass it to the base class, so the notification itself changes
    // no streaming state. The text puts the two blocking flags side by side, load before unload,
    // although LODIndex stands between them in the parameters.
    void ClientUpdateLevelStreamingStatus(FName PackageName, bool bNewShouldBeLoaded, bool bNewShouldBeVisible, bool bNewShouldBlockOnLoad,
                                          int32 LODIndex, bool bNewShouldBlockOnUnload) override
    {
        Reports.Add(FString::Printf(TEXT("%s loaded=%d visible=%d block=%d/%d lod=%d"), *PackageName.ToString(), bNewShouldBeLoaded ? 1 : 0,
                                    bNewShouldBeVisible ? 1 : 0, bNewShouldBlockOnLoad ? 1 : 0, bNewShouldBlockOnUnload ? 1 : 0, LODIndex));
    }
    // Holds the reports in call order and is not cleared, so the tests compare running totals: one
    // after the first switch, two after the switch back.
    TArray<FString> Reports;
};
// Completes DECLARE_CLASS above; SpawnActor needs the registered class to create the controller.
IMPLEMENT_CLASS(ALightingModeTestController);

namespace
{
// Owns the worlds of a test and returns the process-wide mode to dynamic afterwards, so tests can
// run in any order.
class FLightingMode : public ::testing::Test
{
protected:
    void SetUp() override { World = MakeWorld(TEXT("LightingModeMap")); }
    void TearDown() override
    {
        // Back to the process's starting mode, without touching any world.
        URZ_EnvironmentFunctionLibrary::SetUseDynamicLighting(nullptr);
        for (UWorld* Made : Worlds)
        {
            // A world that is already gone or marked for destruction is skipped, as destroying it
            // twice is an error.
            if (IsValid(Made)) Made->DestroyWorld(false);
        }
        // Frees the destroyed worlds now, before the next SetUp makes another world of the same
        // name.
        CollectGarbage();
    }

    // The world is initialised but does not begin play, which leaves that moment to the test.
    // Adding it to Worlds is what gets it destroyed in TearDown.
    UWorld* MakeWorld(const TCHAR* Name)
    {
        UWorld* Made = UWorld::CreateWorld(EWorldType::Game, false, FName(Name));
        Made->InitWorld();
        Worlds.Add(Made);
        return Made;
    }

    // The level gets a package name and no content, so the tests read what was requested of it and
    // not a finished load. The order of the calls matters, because the switch picks the first
    // matching level.
    ULevelStreaming* AddStreamingLevel(UWorld* Into, const TCHAR* PackageName)
    {
        ULevelStreaming* Streaming = NewObject<ULevelStreaming>(Into);
        Streaming->WorldAssetPackageName = FName(PackageName);
        Into->AddStreamingLevel(Streaming);
        return Streaming;
    }

    static ARZ_EnvironmentActor* SpawnEnvironment(UWorld* Into) { return Into->SpawnActor<ARZ_EnvironmentActor>(); }

    // Tells whether the environment is shown, and checks on the way that its parts agree. With
    // three of the five components visible, the first expectation fails and prints 3. The enabled
    // flag must match the count too. Both are non-fatal, so the caller still gets an answer.
    static bool IsShown(const ARZ_EnvironmentActor* Environment)
    {
        const USceneComponent* const Components[] = {Environment->DirectionalLightComponent, Environment->ExponentialHeightFogComponent,
                                                     Environment->SkyAtmosphereComponent, Environment->SkyLightComponent,
                                                     Environment->SkySphereComponent};
        int32 Visible = 0;
        for (const USceneComponent* Component : Components) Visible += Component->IsVisible() ? 1 : 0;
        EXPECT_TRUE(Visible == 0 || Visible == 5) << Visible;
        EXPECT_EQ(Environment->bEnabled, Visible == 5);
        return Visible == 5;
    }

    UWorld* World = nullptr;
    TArray<UWorld*> Worlds;
};
}

TEST_F(FLightingMode, SwitchingHidesTheEnvironmentsAndStreamsTheFirstStaticLevel)
{
    ARZ_EnvironmentActor* Environment = SpawnEnvironment(World);
    // A component hidden before the first switch is shown again by the switch back.
    Environment->SkyLightComponent->SetVisibility(false);
    ULevelStreaming* Other = AddStreamingLevel(World, TEXT("/Game/Maps/Forest_Props"));
    // Lower case here and mixed case in the next name show that the match ignores case. Both
    // match, so only their order decides.
    ULevelStreaming* First = AddStreamingLevel(World, TEXT("/Game/Maps/Forest_staticlight"));
    ULevelStreaming* Second = AddStreamingLevel(World, TEXT("/Game/Maps/Forest_StaticLight2"));
    ALightingModeTestController* Player = World->SpawnActor<ALightingModeTestController>();
    ASSERT_NE(Player, nullptr);

    // Holds only while the mode is still the starting one, which is why TearDown resets it.
    EXPECT_FALSE(URZ_EnvironmentFunctionLibrary::IsUsingStaticLighting());
    URZ_EnvironmentFunctionLibrary::SetUseStaticLighting(Environment);
    EXPECT_TRUE(URZ_EnvironmentFunctionLibrary::IsUsingStaticLighting());
    EXPECT_FALSE(IsShown(Environment));
    EXPECT_TRUE(First->ShouldBeLoaded());
    EXPECT_TRUE(First->GetShouldBeVisibleFlag());
    EXPECT_TRUE(First->bShouldBlockOnLoad);
    EXPECT_TRUE(First->bShouldBlockOnUnload);
    EXPECT_FALSE(Second->ShouldBeLoaded());
    EXPECT_FALSE(Other->ShouldBeLoaded());
    ASSERT_EQ(Player->Reports.Num(), 1);
    EXPECT_EQ(Player->Reports[0], TEXT("/Game/Maps/Forest_staticlight loaded=1 visible=1 block=1/1 lod=-1"));

    // The same setter again does nothing.
    URZ_EnvironmentFunctionLibrary::SetUseStaticLighting(Environment);
    // The count stays at one, so a setter that finds its mode already chosen does not notify the
    // player again.
    EXPECT_EQ(Player->Reports.Num(), 1);

    URZ_EnvironmentFunctionLibrary::SetUseDynamicLighting(Environment);
    EXPECT_FALSE(URZ_EnvironmentFunctionLibrary::IsUsingStaticLighting());
    EXPECT_TRUE(IsShown(Environment));
    EXPECT_FALSE(First->ShouldBeLoaded());
    EXPECT_FALSE(First->GetShouldBeVisibleFlag());
    ASSERT_EQ(Player->Reports.Num(), 2);
    // Loaded and visible drop to 0 while both blocking flags stay 1, so the unload is requested as
    // a blocking one as well.
    EXPECT_EQ(Player->Reports[1], TEXT("/Game/Maps/Forest_staticlight loaded=0 visible=0 block=1/1 lod=-1"));
}

TEST_F(FLightingMode, WithoutAStaticLevelOnlyTheEnvironmentsSwitch)
{
    ARZ_EnvironmentActor* Environment = SpawnEnvironment(World);
    // With a controller present, an empty report list means that no level was switched, not that
    // nobody was listening.
    ALightingModeTestController* Player = World->SpawnActor<ALightingModeTestController>();
    ASSERT_NE(Player, nullptr);
    URZ_EnvironmentFunctionLibrary::SetUseStaticLighting(Environment);
    EXPECT_FALSE(IsShown(Environment));
    EXPECT_EQ(Player->Reports.Num(), 0);
}

TEST_F(FLightingMode, AWorldThatBeginsPlayLaterTakesTheChosenMode)
{
    // Without a context object the mode changes but no world is updated, so the later world can
    // learn of it only by itself.
    URZ_EnvironmentFunctionLibrary::SetUseStaticLighting(nullptr);
    UWorld* Later = MakeWorld(TEXT("LightingModeLaterMap"));
    ARZ_EnvironmentActor* Environment = SpawnEnvironment(Later);
    ULevelStreaming* StaticLevel = AddStreamingLevel(Later, TEXT("/Game/Maps/Cave_StaticLight"));
    // Spawning alone does not apply the mode: the actor is still shown although static lighting is
    // already chosen.
    EXPECT_TRUE(IsShown(Environment));
    // Actors must be initialised before BeginPlay. The checks come after both calls and so do not
    // tell which of them applies the mode.
    Later->InitializeActorsForPlay(FURL());
    Later->BeginPlay();
    EXPECT_FALSE(IsShown(Environment));
    EXPECT_TRUE(StaticLevel->ShouldBeLoaded());
}

TEST(LightingModeLibrary, TheFogColourIsTheInscatteringLuminanceOrOpaqueBlack)
{
    // Alpha is 1 here, so the fallback is opaque black and not a zeroed colour.
    EXPECT_EQ(URZ_EnvironmentFunctionLibrary::GetFogInscatteringColor(nullptr), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    UExponentialHeightFogComponent* Fog = NewObject<UExponentialHeightFogComponent>();
    Fog->FogInscatteringLuminance = FLinearColor(0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_EQ(URZ_EnvironmentFunctionLibrary::GetFogInscatteringColor(Fog), Fog->FogInscatteringLuminance);
}
