// Debug travel on the program's own generated world: the debugger's server call moves the player's
// gnome to a point of the terrain picked on the map, where it then stands.

#include "GeneratedWorldRun.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/CapsuleComponent.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Player/RZ_PlayerFastTravelComponent.h"
#include "Providers/RZ_GameWorldDebugActions.h"
#include "System/TarnwickHeadlessSession.h"
#include "TempSavedFolder.h"
#include "Transport/RZ_WorldDebugTransport.h"
#include "UObject/GarbageCollection.h"
#include "VoxelTerrain.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

namespace
{
const FVector2D Destination(6000.0, -4000.0);

struct FTravelRun
{
    int32 FramesWithPawn = 0;
    bool bRequested = false;
    bool bProvider = false;
    FString Feedback;
    FString PawnName;
    int32 FramesAfter = 0;
    bool bArrived = false;
    FVector Arrival = FVector::ZeroVector;
    FVector Later = FVector::ZeroVector;
    double TerrainHeight = 0.0;
    float HalfHeight = 0.0f;
};

void Step(FTravelRun& Run)
{
    UWorld* World = GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    if (!World || World->IsTearingDown()) return;
    APlayerController* Controller = World->GetFirstPlayerController();
    APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
    if (!Pawn || !Pawn->HasActorBegunPlay()) return;
    if (!Run.bRequested)
    {
        // Let the world settle in play first.
        if (++Run.FramesWithPawn < 30) return;
        // The game's player controller carries the fast-travel component in its content; the
        // program's own controller has none, so the test gives it one.
        URZ_PlayerFastTravelComponent* FastTravel = Controller->FindComponentByClass<URZ_PlayerFastTravelComponent>();
        if (!FastTravel)
        {
            FastTravel = NewObject<URZ_PlayerFastTravelComponent>(Controller);
            FastTravel->PlayerController = Controller;
            FastTravel->RegisterComponent();
        }
        Run.bProvider = World->GetSubsystem<URZ_GameWorldDebugActions>() != nullptr;
        URZ_WorldDebugTransport* Transport = GetOrCreateWorldDebugTransport(Controller);
        if (!Transport) return;
        Run.PawnName = Controller->GetName();
        if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Pawn->GetRootComponent())) Run.HalfHeight = Capsule->GetScaledCapsuleHalfHeight();
        Run.bRequested = true;
        Transport->ServerTeleport_Implementation(Destination, false, true);
        Run.Feedback = Transport->TravelFeedback;
        for (TActorIterator<AVoxelWorld> It(World); It; ++It)
        {
            const TSharedPtr<const FVoxelTerrain> Terrain = It->GetTerrain();
            // The collision (and so the floor) is the stack's first layer.
            if (Terrain) Run.TerrainHeight = Terrain->GetHeight(nullptr, Destination.X, Destination.Y);
        }
        return;
    }
    URZ_WorldDebugTransport* Transport = URZ_WorldDebugTransport::ForPlayer(Controller);
    if (Transport) Run.Feedback = Transport->TravelFeedback;
    const FVector Location = Pawn->GetActorLocation();
    if (!Run.bArrived && FMath::Abs(Location.X - Destination.X) < 1.0 && FMath::Abs(Location.Y - Destination.Y) < 1.0)
    {
        Run.bArrived = true;
        Run.Arrival = Location;
    }
    if (Run.bArrived && ++Run.FramesAfter <= 60) Run.Later = Location;
}
}

TEST(WorldDebugProgramTravel, TheDebuggerMovesThePlayerToATerrainPointWhereItStands)
{
    const FTempSavedFolder Saved("tw-world-debug-travel");
    FTravelRun Run;
    const FGeneratedWorldRun Program = RunGeneratedWorld(TEXT("Travelled"), 1234, 4.0, [&Run] { Step(Run); });
    const std::string& Out = Program.Out;
    ASSERT_EQ(Program.ExitCode, ETarnwickExitCode::Success) << Program.Err;

    EXPECT_TRUE(Run.bProvider) << "the game's action provider is a subsystem of the played world";
    ASSERT_TRUE(Run.bRequested) << Out;
    EXPECT_EQ(Run.Feedback, Run.PawnName + TEXT(": Travel requested; arrival is not tracked."));
    ASSERT_TRUE(Run.bArrived) << "at X=" << Destination.X << " Y=" << Destination.Y;
    // Standing on the terrain: the capsule's centre its half-height and the clearance above it.
    EXPECT_GT(Run.HalfHeight, 0.0f) << "the gnome's capsule";
    EXPECT_NEAR(Run.Arrival.Z, Run.TerrainHeight + Run.HalfHeight + 5.0, 10.0) << "terrain at " << Run.TerrainHeight;
    EXPECT_GT(Run.FramesAfter, 10) << "the run went on after the arrival";
    EXPECT_NEAR(Run.Later.X, Destination.X, 1.0);
    EXPECT_NEAR(Run.Later.Y, Destination.Y, 1.0);
    EXPECT_NEAR(Run.Later.Z, Run.Arrival.Z, 10.0) << "still standing there";
}
